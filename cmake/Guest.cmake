# Building 6502 software with the cc65 tools at build time.
find_program(CC65_CC65 cc65 REQUIRED)
find_program(CC65_CA65 ca65 REQUIRED)
find_program(CC65_LD65 ld65 REQUIRED)
find_program(CC65_AR65 ar65 REQUIRED)

# add_guest_binary(<name> CONFIG <ld65 config> SOURCES <.s files...>)
# Assembles the sources with ca65 and links them with ld65 into
# ${CMAKE_CURRENT_BINARY_DIR}/<name>.bin; a target <name> builds it and
# its property GUEST_OUTPUT holds the file's path. The tools also write the
# debug information (<name>.dbg) and the labels (<name>.lbl, property
# GUEST_LABELS) beside it; neither changes a byte of the binary.
function(add_guest_binary name)
    cmake_parse_arguments(G "" "CONFIG" "SOURCES;INCLUDES" ${ARGN})
    set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.obj)
    set(objects)
    set(incflags)
    foreach(inc IN LISTS G_INCLUDES)
        list(APPEND incflags -I ${inc})
    endforeach()
    foreach(src IN LISTS G_SOURCES)
        get_filename_component(abs ${src} ABSOLUTE)
        get_filename_component(base ${src} NAME_WE)
        set(obj ${objdir}/${base}.o)
        # ca65 writes the files it includes into a depfile.
        add_custom_command(OUTPUT ${obj}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
            COMMAND ${CC65_CA65} -g ${incflags} --create-dep ${obj}.d -o ${obj} ${abs}
            DEPENDS ${abs}
            DEPFILE ${obj}.d
            COMMENT "ca65 ${src}" VERBATIM)
        list(APPEND objects ${obj})
    endforeach()
    get_filename_component(cfg ${G_CONFIG} ABSOLUTE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
    set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}.lbl)
    add_custom_command(OUTPUT ${out} ${labels}
        BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/${name}.dbg
        COMMAND ${CC65_LD65} -C ${cfg} -m ${CMAKE_CURRENT_BINARY_DIR}/${name}.map
                --dbgfile ${CMAKE_CURRENT_BINARY_DIR}/${name}.dbg -Ln ${labels}
                -o ${out} ${objects}
        DEPENDS ${objects} ${cfg}
        COMMENT "ld65 ${name}.bin" VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${out})
    set_target_properties(${name} PROPERTIES GUEST_OUTPUT ${out} GUEST_LABELS ${labels})
endfunction()
