#!/bin/sh
# Image sizes of C programs that use files (here, the example and the
# textbook program of tests/clib/programs), built against the game runtime
# of a build tree: as the code editor builds them (cc65 without options) and
# with cc65 -O. A game image holds at most 4094 bytes; ld65 refuses more, so
# the programs are linked with a roomy copy of game.cfg to measure them all.
# The last column is what the editor stores: a program over 4094 bytes is
# linked again with gamebig.cfg (loader included) and takes several blocks.
#   bench/clib/imagesize.sh [BUILD_DIR]     (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
clib=$build/clib
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's/size = \$0FFE/size = $8000/' "$clib/game.cfg" > "$work/roomy.cfg"
cp "$here"/*.c "$here/../../resources/headers/sim.h" "$work"
cp "$here/../../tests/clib/programs/textbook.c" "$work"
# The textbook program with perror for its errors.
sed 's/printf("Cannot open file\\n");/perror("test.txt");/' "$work/textbook.c" > "$work/perror.c"
cp "$here/../../guest/examples/files.c" "$work/example.c"
cd "$work"
printf '%-10s %8s %8s %14s\n' program editor "-O" "blocks (-O)"
for src in hello fprintf fputs textbook perror seek example; do
    line=$(printf '%-10s' "$src")
    for opt in "" "-O"; do
        cc65 $opt "$src.c" -o "$src.s"
        ca65 "$src.s" -o "$src.o"
        ld65 -C roomy.cfg -o "$src.bin" "$src.o" "$clib/game.lib"
        size=$(stat -c %s "$src.bin")
        [ "$size" -le 4094 ] || size="$size!"
        line="$line $(printf '%8s' "$size")"
    done
    if ld65 -C "$clib/game.cfg" -o "$src.bin" "$src.o" "$clib/game.lib" 2>/dev/null; then
        blocks="1 ($(stat -c %s "$src.bin"))"
    else
        ld65 -C "$clib/gamebig.cfg" -o "$src.bin" "$src.o" "$clib/game.lib"
        big=$(stat -c %s "$src.bin")
        blocks="$(( 1 + (big - 4094 + 4095) / 4096 )) ($big)"
    fi
    echo "$line $(printf '%14s' "$blocks")"
done
echo "(! = over 4094 bytes: ld65 refuses it with game.cfg)"
