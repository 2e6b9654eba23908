#include "engine/ui/TextLabel.h"
