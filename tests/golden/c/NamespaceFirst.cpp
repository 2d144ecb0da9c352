/*
 * f lies two namespaces deep, as outer::inner::f, and returns 1.
 */
namespace outer {
namespace inner {
int f() { return 1; }
}
}
