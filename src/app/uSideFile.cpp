#include "app/uSideFile.h"

bool SubViewsChanged = false;
