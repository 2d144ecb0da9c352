/*
 * Functions inside and outside namespace app; first() reports an Error from work() and still
 * returns 0.
 */
#include <vector>

static void helper() {}
namespace app {
int first() {
  try {
    work();
  } catch (const Error& e) {
    report(e);
  }
  try { more(); } ;
  return 0;
}
int second() {
  return 2;
}

int third() { return 3; }
}
int outside() { return 4; }
int ignored;
