/* Only n == 1 enters the loop, which runs once and stops at 0. */
void f(int n)
{
    switch (n) {
    case 1:
        do {
            n--;
        } while (n);
    }
}
