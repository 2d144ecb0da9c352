#include <stdio.h>
#define TWICE(x) \
  ((x) * 2)

/* Counters shared by the
   functions below. */
int count;
int total;

struct point { int x; int y; };

struct forward;
int normal;
struct following { int z; };

int square(int v);

// Returns the sum of a and b.
// The comment lines belong to the function's view.
int add(int a,
        int b)
{
    // a comment on its own line joins the next statement
    int r = a + b; /* a trailing comment */
    return r;
    /* a comment before the closing brace */
}
static int after_add;
// a file-level comment directly below extends the block

// a file-level comment after a blank line starts a block
int main(void) { return add(1, 2); }
