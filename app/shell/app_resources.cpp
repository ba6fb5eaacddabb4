/*
 * Registers the Qt resource collection; the macro must stay outside any namespace.
 */
#include "app/shell/app_resources.h"

#include <QtGlobal>

void InitAppResources()
{
    Q_INIT_RESOURCE(quillmere);
}
