#include "translation/CloudTranslationProvider.h"
