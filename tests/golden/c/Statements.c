/* Goes through C statement forms, nested, empty and chained, with n steering the branches. */
void run(int n)
{
    int table[] = { 1, { 2, 3 } };
    if (n > 0) up(); else down();
    if (n < 0)
        neg();
    if (n);
    for (;;);
    while (busy());
    for (int i = 0; i < n; i++) {
        step(i);
    }
    while (n--)
        tick();
    do {
        n++;
    } while (n < 10);
    switch (n) {
    case 1:
        first();
        break;
    /* For 2 or 3, other() runs and then, without a break, none() too. */
    case 2: case 3:
        other();
    default:
        none();
    }
    IF (n) Up(); ELSE Down();
    ifx = 1;
    größe = ifx;
    ifä = 2;
    if (n) ifx
        = 3;

    else_branch();
}
