/* A C program with globals, locals, a static function and a routine in
   assembly, for the debugger's tests. */
int counter = 5;
unsigned char flags;
char text[4] = "abc";
int *ptr;
int squares[3];

extern int asmadd(int a);

static int square(int v)
{
    int r;
    r = v * v;
    return r;
}

int main(void)
{
    int i;
    unsigned char c = 3;
    char buf[3];
    for (i = 0; i < 3; ++i) {
        squares[i] = square(i);
        buf[i] = c;
        counter += squares[i];
    }
    ptr = &counter;
    flags = buf[1];
    return asmadd(counter);
}

unsigned char bytes[5] = {0, 1, 2, 3, 4};
