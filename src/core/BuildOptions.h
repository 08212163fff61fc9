#pragma once

// The skinned editor is part of the build unless the build says otherwise
// (ORVANE_WITH_GUI=0 leaves src/gui out and the generic editor stands in).
#ifndef ORVANE_WITH_GUI
 #define ORVANE_WITH_GUI 1
#endif
