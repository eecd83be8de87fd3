// The calling task: its identity and its error number.
//
// The error number is the application's reserved word of the task's control block, so two
// tasks failing at once each keep their own. The control block belongs to the kernel: the
// store runs in supervisor mode. Code outside any task (start-up before the first task, an
// interrupt routine) has no error number: nothing is stored and 0 is read.

#include "QNV5/OAL/qnv5_oal.h"

t_int32 qnv5_err_set_errno(t_int32 dwCode) {
  NU_TASK* task = NU_Current_Task_Pointer();
  if (task == nullptr) return QNV5_OK;
  NU_SUPERVISOR_MODE();
  task->tc_app_reserved_1 = static_cast<UNSIGNED>(dwCode);
  NU_USER_MODE();
  return QNV5_OK;
}

t_int32 qnv5_err_get_errno(void) {
  const NU_TASK* task = NU_Current_Task_Pointer();
  return task == nullptr ? 0 : static_cast<t_int32>(task->tc_app_reserved_1);
}

t_int32 qnv5_get_task_id(void** ppTaskId) {
  if (ppTaskId == nullptr) return QNV5_EINVALID;
  NU_TASK* task = NU_Current_Task_Pointer();
  if (task == nullptr) return QNV5_ENOENT;
  *ppTaskId = task;
  return QNV5_OK;
}
