/*
 * Supplies the default parameter edit, which shows a message and reports no change.
 */
#include "spriteeditor/command_frame.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"

bool CCommandFrame::EditParameters()
{
    GetMessageService().ShowString(IDS_NO_PARAMETERS);
    return false;
}
