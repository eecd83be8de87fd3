// STAND-IN, replaced by the camera and camcorder work. Delete this file when it merges.

#include "base/task_entries.h"
#include "pending/pending.h"

PENDING_TASK_ENTRY(CMR_VD_Service)
PENDING_TASK_ENTRY(Camera_Task)
PENDING_TASK_ENTRY(Vclip_task)
PENDING_TASK_ENTRY(Vclip_save)
PENDING_TASK_ENTRY(IG_VideoEncodeTask)
PENDING_TASK_ENTRY(IG_AudioEncodeTask)
