// uSideFile: the sub views the user made, remembered per source in a side file.
#pragma once

// Set by the commands that change what the side file stores.
extern bool SubViewsChanged;
