/* The real-time kernel's interface as the firmware calls it: tasks, HISRs, LISRs, queues,
 * event groups, semaphores, application timers, memory and partition pools, interrupt control,
 * the clock, and the module extension (memory regions, exception handlers, supervisor and user
 * mode).
 *
 * Names, argument orders, option values and status codes are the kernel's. Control blocks are
 * caller-owned records; the fields the firmware reads directly (names, ids, task status,
 * scheduling counts and stacks, reserved words, timer ids, queue ids) are declared here and
 * kept current by the kernel, everything else the stand-in needs lives in its own record behind
 * the kernel pointer. A block is cleared by the caller before it is created and carries its
 * kind's id word (TC_TASK_ID, QU_QUEUE_ID, ...) while it exists.
 *
 * Object names are 8 characters: the kernel copies at most 8 and pads with zeros, so a name of 8
 * or more characters is kept unterminated in the 8 bytes; the byte after the name field is
 * always 0, so the name field prints as a C string. The information calls copy the 8 bytes as
 * they are (the caller's buffer needs 8 bytes, 9 to add a terminator of its own).
 *
 * Time is counted in ticks of 1 ms. Suspension arguments take NU_NO_SUSPEND, NU_SUSPEND or a
 * time-out in ticks. A suspending call from interrupt context (a LISR), from a HISR or before
 * the scheduler runs returns NU_INVALID_SUSPEND.
 *
 * The header is plain C so that the C parts of the firmware can use it. */

#ifndef PLATFORM_NUCLEUS_NUCLEUS_H
#define PLATFORM_NUCLEUS_NUCLEUS_H

#include <stdint.h>

/* ---- Scalar types (STATUS, UNSIGNED and OPTION are also in base/types.h, identically) ---- */

typedef void VOID;
typedef char CHAR;
typedef uint8_t UNSIGNED_CHAR;
typedef int32_t INT;
typedef uint32_t UNSIGNED_INT;
typedef int32_t SIGNED;
typedef uint32_t UNSIGNED;
typedef uint8_t DATA_ELEMENT;
typedef uint8_t OPTION;
typedef uint8_t BOOLEAN;
typedef int32_t STATUS;

/* ---- Constants ---- */

#define NU_NULL 0
#define NU_FALSE 0
#define NU_TRUE 1
#define NU_MAX_NAME 8
#define NU_MAX_VECTORS 64       /* interrupt sources the LISR table can hold */
#define NU_MIN_STACK_SIZE 240   /* smallest task or HISR stack accepted, in bytes */

/* Suspension */
#define NU_NO_SUSPEND 0UL
#define NU_SUSPEND 0xFFFFFFFFUL

/* Options */
#define NU_OR 0
#define NU_OR_CONSUME 1
#define NU_AND 2
#define NU_AND_CONSUME 3
#define NU_DISABLE_TIMER 4
#define NU_ENABLE_TIMER 5
#define NU_FIFO 6
#define NU_FIXED_SIZE 7
#define NU_NO_PREEMPT 8
#define NU_NO_START 9
#define NU_PREEMPT 10
#define NU_PRIORITY 11
#define NU_START 12
#define NU_VARIABLE_SIZE 13

/* Interrupt levels for NU_Control_Interrupts: the processor's I and F mask bits. */
#define NU_DISABLE_INTERRUPTS 0xC0
#define NU_ENABLE_INTERRUPTS 0x00

/* Status codes */
#define NU_SUCCESS 0
#define NU_END_OF_LOG -1
#define NU_GROUP_DELETED -2
#define NU_INVALID_DELETE -3
#define NU_INVALID_DRIVER -4
#define NU_INVALID_ENABLE -5
#define NU_INVALID_ENTRY -6
#define NU_INVALID_FUNCTION -7
#define NU_INVALID_GROUP -8
#define NU_INVALID_HISR -9
#define NU_INVALID_MAILBOX -10
#define NU_INVALID_MEMORY -11
#define NU_INVALID_MESSAGE -12
#define NU_INVALID_OPERATION -13
#define NU_INVALID_PIPE -14
#define NU_INVALID_POINTER -15
#define NU_INVALID_POOL -16
#define NU_INVALID_PREEMPT -17
#define NU_INVALID_PRIORITY -18
#define NU_INVALID_QUEUE -19
#define NU_INVALID_RESUME -20
#define NU_INVALID_SEMAPHORE -21
#define NU_INVALID_SIZE -22
#define NU_INVALID_START -23
#define NU_INVALID_SUSPEND -24
#define NU_INVALID_TASK -25
#define NU_INVALID_TIMER -26
#define NU_INVALID_VECTOR -27
#define NU_MAILBOX_DELETED -28
#define NU_MAILBOX_EMPTY -29
#define NU_MAILBOX_FULL -30
#define NU_MAILBOX_RESET -31
#define NU_NO_MEMORY -32
#define NU_NO_MORE_LISRS -33
#define NU_NO_PARTITION -34
#define NU_NOT_DISABLED -35
#define NU_NOT_PRESENT -36
#define NU_NOT_REGISTERED -37
#define NU_NOT_TERMINATED -38
#define NU_PIPE_DELETED -39
#define NU_PIPE_EMPTY -40
#define NU_PIPE_FULL -41
#define NU_PIPE_RESET -42
#define NU_POOL_DELETED -43
#define NU_QUEUE_DELETED -44
#define NU_QUEUE_EMPTY -45
#define NU_QUEUE_FULL -46
#define NU_QUEUE_RESET -47
#define NU_SEMAPHORE_DELETED -48
#define NU_SEMAPHORE_RESET -49
#define NU_TIMEOUT -50
#define NU_UNAVAILABLE -51
#define NU_INVALID_DESCRIPTION -52
#define NU_INVALID_REGION -53
#define NU_MEMORY_CORRUPT -54

/* Task status (tc_status, NU_Task_Information). The kernel reports the running task as
 * NU_READY; NU_RUNNING is the firmware's own name for it in its dumps. */
#define NU_READY 0
#define NU_PURE_SUSPEND 1
#define NU_SLEEP_SUSPEND 2
#define NU_MAILBOX_SUSPEND 3
#define NU_QUEUE_SUSPEND 4
#define NU_PIPE_SUSPEND 5
#define NU_SEMAPHORE_SUSPEND 6
#define NU_EVENT_SUSPEND 7
#define NU_PARTITION_SUSPEND 8
#define NU_MEMORY_SUSPEND 9
#define NU_DRIVER_SUSPEND 10
#define NU_FINISHED 11
#define NU_TERMINATED 12
#define NU_RUNNING 13

/* Fatal error codes passed to ERC_System_Error by the kernel itself. */
#define NU_ERROR_CREATING_TIMER_HISR 1
#define NU_ERROR_CREATING_TIMER_TASK 2
#define NU_STACK_OVERFLOW 3
#define NU_UNHANDLED_INTERRUPT 4

/* Id words a control block carries while its object exists ("TASK", "QUEU", ...). */
#define TC_TASK_ID 0x5441534BUL
#define TC_HISR_ID 0x48495352UL
#define QU_QUEUE_ID 0x51554555UL
#define SM_SEMAPHORE_ID 0x53454D41UL
#define EV_EVENT_ID 0x45564E54UL
#define TM_TIMER_ID 0x54494D45UL
#define DM_DYNAMIC_ID 0x44594E41UL
#define PM_PARTITION_ID 0x50415254UL
#define MR_REGION_ID 0x5245474EUL
#define MD_MODULE_ID 0x4D4F4455UL

/* Memory-region options of the module extension (bit values). */
#define NU_MEM_READ 0x0001         /* memory access by the owning module */
#define NU_MEM_WRITE 0x0002
#define NU_MEM_EXEC 0x0004
#define NU_MEM_SHARE_READ 0x0008   /* access by other modules */
#define NU_MEM_SHARE_WRITE 0x0010
#define NU_MEM_SHARE_EXEC 0x0020
#define NU_MEM_NO_DCACHE 0x0040    /* caching */
#define NU_MEM_NO_ICACHE 0x0080
#define NU_MEM_WRITETHROUGH 0x0100
#define NU_MEM_NO_PREFETCH 0x0200
#define NU_MEM_NOT_COHERENT 0x0400

/* Where the module extension keeps the translation tables: the level-1 table (4096 section
 * entries) at KTT_LEVEL_1, the level-2 coarse tables (256 small-page entries, 1 KB each) right
 * after it, the whole area KTT_AREA_SIZE bytes. */
#define KTT_LEVEL_1 0x04800000UL
#define KTT_LEVEL_2 0x04804000UL
#define KTT_AREA_SIZE 0x000C8000UL

/* ---- Control blocks ---- */

typedef struct NU_TASK_STRUCT {
  UNSIGNED tc_id;                        /* TC_TASK_ID while the task exists */
  CHAR tc_name[NU_MAX_NAME];
  CHAR tc_name_end;                      /* always 0 */
  DATA_ELEMENT tc_status;                /* NU_READY ... NU_TERMINATED */
  OPTION tc_priority;                    /* 0 highest, 255 lowest */
  OPTION tc_preemption;                  /* NU_PREEMPT or NU_NO_PREEMPT */
  UNSIGNED tc_scheduled;                 /* times the task was given the processor */
  UNSIGNED tc_time_slice;                /* ticks; 0 = no time slicing */
  UNSIGNED tc_cur_time_slice;            /* ticks left of the current slice */
  UNSIGNED tc_stack_size;                /* the caller's stack, as given */
  VOID *tc_stack_start;
  VOID *tc_stack_end;
  VOID *tc_stack_pointer;                /* where the task's stack stands (tasks.cpp) */
  VOID (*tc_entry)(UNSIGNED, VOID *);
  VOID *tc_argv;
  UNSIGNED tc_argc;
  UNSIGNED tc_su_mode;                   /* supervisor-mode nesting count */
  UNSIGNED tc_app_reserved_1;            /* the application's word */
  UNSIGNED tc_system_reserved_1;         /* the system's words */
  UNSIGNED tc_system_reserved_2;
  UNSIGNED tc_system_reserved_3;
  DATA_ELEMENT tc_delayed_suspend;       /* NU_Suspend_Task while suspended on an object */
  DATA_ELEMENT tc_reserved_byte[7];
  VOID *tc_kernel;                       /* the stand-in's own record */
  UNSIGNED tc_reserved[16];
} NU_TASK;                               /* 176 bytes, as the firmware allocates it */

typedef struct NU_HISR_STRUCT {
  UNSIGNED tc_id;                        /* TC_HISR_ID while the HISR exists */
  CHAR tc_name[NU_MAX_NAME];
  CHAR tc_name_end;
  OPTION tc_priority;                    /* 0, 1 or 2 */
  DATA_ELEMENT tc_reserved_byte[2];
  UNSIGNED tc_scheduled;                 /* times the HISR ran */
  UNSIGNED tc_activation_count;          /* activations not yet run */
  UNSIGNED tc_stack_size;
  VOID *tc_stack_start;
  VOID *tc_stack_end;
  VOID (*tc_entry)(VOID);
  VOID *tc_kernel;
  UNSIGNED tc_reserved[8];
} NU_HISR;

typedef struct NU_QUEUE_STRUCT {
  UNSIGNED qu_id;                        /* QU_QUEUE_ID while the queue exists */
  CHAR qu_name[NU_MAX_NAME];
  CHAR qu_name_end;
  DATA_ELEMENT qu_fixed_size;            /* NU_TRUE: every message is qu_message_size words */
  DATA_ELEMENT qu_fifo_suspend;          /* NU_TRUE: waiters in arrival order */
  DATA_ELEMENT qu_reserved_byte;
  UNSIGNED qu_queue_size;                /* words of storage */
  UNSIGNED qu_message_size;              /* words: exact (fixed) or largest (variable) */
  UNSIGNED qu_messages;                  /* messages held */
  UNSIGNED qu_available;                 /* words of storage free */
  UNSIGNED qu_tasks_waiting;
  UNSIGNED *qu_start;
  UNSIGNED *qu_end;
  UNSIGNED *qu_read;
  UNSIGNED *qu_write;
  VOID *qu_kernel;
  UNSIGNED qu_reserved[4];
} NU_QUEUE;

typedef struct NU_SEMAPHORE_STRUCT {
  UNSIGNED sm_id;                        /* SM_SEMAPHORE_ID while the semaphore exists */
  CHAR sm_name[NU_MAX_NAME];
  CHAR sm_name_end;
  DATA_ELEMENT sm_fifo_suspend;
  DATA_ELEMENT sm_reserved_byte[2];
  UNSIGNED sm_semaphore_count;
  UNSIGNED sm_tasks_waiting;
  VOID *sm_kernel;
  UNSIGNED sm_reserved[4];
} NU_SEMAPHORE;

typedef struct NU_EVENT_GROUP_STRUCT {
  UNSIGNED ev_id;                        /* EV_EVENT_ID while the group exists */
  CHAR ev_name[NU_MAX_NAME];
  CHAR ev_name_end;
  DATA_ELEMENT ev_reserved_byte[3];
  UNSIGNED ev_current_events;
  UNSIGNED ev_tasks_waiting;
  VOID *ev_kernel;
  UNSIGNED ev_reserved[4];
} NU_EVENT_GROUP;

typedef struct NU_TIMER_STRUCT {
  UNSIGNED tm_id;                        /* TM_TIMER_ID while the timer exists */
  CHAR tm_name[NU_MAX_NAME];
  CHAR tm_name_end;
  DATA_ELEMENT tm_enabled;
  DATA_ELEMENT tm_reserved_byte[2];
  UNSIGNED tm_expiration_id;             /* passed to the routine */
  UNSIGNED tm_initial_time;              /* ticks to the first expiry */
  UNSIGNED tm_reschedule_time;           /* ticks between later expiries; 0 = one shot */
  UNSIGNED tm_expirations;               /* expiries since creation or reset */
  VOID (*tm_expiration_routine)(UNSIGNED);
  VOID *tm_kernel;
  UNSIGNED tm_reserved[4];
} NU_TIMER;

typedef struct NU_MEMORY_POOL_STRUCT {
  UNSIGNED dm_id;                        /* DM_DYNAMIC_ID while the pool exists */
  CHAR dm_name[NU_MAX_NAME];
  CHAR dm_name_end;
  DATA_ELEMENT dm_fifo_suspend;
  DATA_ELEMENT dm_reserved_byte[2];
  VOID *dm_start_address;
  UNSIGNED dm_pool_size;
  UNSIGNED dm_min_allocation;
  UNSIGNED dm_available;                 /* bytes free, block headers not counted */
  UNSIGNED dm_tasks_waiting;
  VOID *dm_kernel;
  UNSIGNED dm_reserved[4];
} NU_MEMORY_POOL;

typedef struct NU_PARTITION_POOL_STRUCT {
  UNSIGNED pm_id;                        /* PM_PARTITION_ID while the pool exists */
  CHAR pm_name[NU_MAX_NAME];
  CHAR pm_name_end;
  DATA_ELEMENT pm_fifo_suspend;
  DATA_ELEMENT pm_reserved_byte[2];
  VOID *pm_start_address;
  UNSIGNED pm_pool_size;
  UNSIGNED pm_partition_size;
  UNSIGNED pm_available;                 /* partitions free */
  UNSIGNED pm_allocated;                 /* partitions handed out */
  UNSIGNED pm_tasks_waiting;
  UNSIGNED pm_reserved_word;
  VOID *pm_kernel;
  UNSIGNED pm_reserved[4];
} NU_PARTITION_POOL;

/* Module extension. The system is one module; NU_Current_Module gives it. */
typedef struct NU_MODULE_STRUCT NU_MODULE;
typedef VOID (*NU_EXCEPTION_HANDLER)(NU_MODULE *module, UNSIGNED exception);

struct NU_MODULE_STRUCT {
  UNSIGNED md_id;                        /* MD_MODULE_ID */
  CHAR md_name[NU_MAX_NAME];
  CHAR md_name_end;
  DATA_ELEMENT md_reserved_byte[3];
  NU_EXCEPTION_HANDLER md_exception_handler;
  UNSIGNED md_regions;                   /* regions attached */
  UNSIGNED md_reserved[5];
};

/* A memory region: 84 bytes, all 32-bit words (addresses as UNSIGNED), as the firmware
 * allocates it. After NU_Create_Memory_Region, mr_start_address and mr_size say where the
 * kernel placed it (here exactly as asked; the range must be on 4 KB pages). */
typedef struct NU_MEMORY_REGION_STRUCT {
  UNSIGNED mr_id;                        /* MR_REGION_ID while the region exists */
  CHAR mr_name[NU_MAX_NAME];
  CHAR mr_name_end;
  DATA_ELEMENT mr_reserved_byte[3];
  UNSIGNED mr_start_address;
  UNSIGNED mr_size;
  UNSIGNED mr_options;                   /* NU_MEM_ bits */
  UNSIGNED mr_module;                    /* address of the module it is attached to, or 0 */
  UNSIGNED mr_reserved[13];
} NU_MEMORY_REGION;

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tasks ---- */

STATUS NU_Create_Task(NU_TASK *task, CHAR *name, VOID (*task_entry)(UNSIGNED, VOID *),
                      UNSIGNED argc, VOID *argv, VOID *stack_address, UNSIGNED stack_size,
                      OPTION priority, UNSIGNED time_slice, OPTION preempt, OPTION auto_start);
STATUS NU_Delete_Task(NU_TASK *task);          /* only a finished or terminated task */
STATUS NU_Reset_Task(NU_TASK *task, UNSIGNED argc, VOID *argv);  /* likewise; leaves it
                                                                    suspended */
STATUS NU_Terminate_Task(NU_TASK *task);
STATUS NU_Resume_Task(NU_TASK *task);          /* ends a pure suspension */
STATUS NU_Suspend_Task(NU_TASK *task);         /* pure suspension, unconditional */
VOID NU_Relinquish(VOID);
VOID NU_Sleep(UNSIGNED ticks);
OPTION NU_Change_Priority(NU_TASK *task, OPTION new_priority);   /* returns the old one */
OPTION NU_Change_Preemption(OPTION preempt);                     /* of the calling task */
UNSIGNED NU_Change_Time_Slice(NU_TASK *task, UNSIGNED time_slice);
UNSIGNED NU_Check_Stack(VOID);
NU_TASK *NU_Current_Task_Pointer(VOID);        /* null outside task context */
UNSIGNED NU_Established_Tasks(VOID);
STATUS NU_Task_Information(NU_TASK *task, CHAR *name, DATA_ELEMENT *status,
                           UNSIGNED *scheduled_count, OPTION *priority, OPTION *preempt,
                           UNSIGNED *time_slice, VOID **stack_base, UNSIGNED *stack_size,
                           UNSIGNED *minimum_stack);
UNSIGNED NU_Task_Pointers(NU_TASK **pointer_list, UNSIGNED maximum_pointers);

/* The same services under the kernel's component names, which parts of the firmware use. */
NU_TASK *TCC_Current_Task_Pointer(VOID);
UNSIGNED TCF_Established_Tasks(VOID);
UNSIGNED TCF_Task_Pointers(NU_TASK **pointer_list, UNSIGNED maximum_pointers);

/* ---- HISRs ---- */

STATUS NU_Create_HISR(NU_HISR *hisr, CHAR *name, VOID (*hisr_entry)(VOID), OPTION priority,
                      VOID *stack_address, UNSIGNED stack_size);
STATUS NU_Delete_HISR(NU_HISR *hisr);
STATUS NU_Activate_HISR(NU_HISR *hisr);        /* from a task, a HISR or a LISR */
NU_HISR *NU_Current_HISR_Pointer(VOID);
UNSIGNED NU_Established_HISRs(VOID);
STATUS NU_HISR_Information(NU_HISR *hisr, CHAR *name, UNSIGNED *scheduled_count,
                           DATA_ELEMENT *priority, VOID **stack_base, UNSIGNED *stack_size,
                           UNSIGNED *minimum_stack);
UNSIGNED NU_HISR_Pointers(NU_HISR **pointer_list, UNSIGNED maximum_pointers);

/* ---- LISRs and interrupts ---- */

/* Registers new_lisr for the vector (interrupt source) and stores the routine it replaces, or
 * null, through old_lisr. A null new_lisr removes the vector's routine (NU_NOT_REGISTERED when
 * it had none). */
STATUS NU_Register_LISR(INT vector, VOID (*new_lisr)(INT), VOID (**old_lisr)(INT));

/* Sets the processor's I and F bits to new_level (NU_DISABLE_INTERRUPTS or
 * NU_ENABLE_INTERRUPTS) and returns the previous level. NU_Control_Interrupts also makes the
 * level the one NU_Restore_Interrupts returns to; NU_Local_Control_Interrupts changes only the
 * running context. A pending interrupt is taken as soon as it is unmasked. */
INT NU_Control_Interrupts(INT new_level);
INT NU_Local_Control_Interrupts(INT new_level);
VOID NU_Restore_Interrupts(VOID);

/* ---- Queues (sizes in 32-bit words) ---- */

STATUS NU_Create_Queue(NU_QUEUE *queue, CHAR *name, VOID *start_address, UNSIGNED queue_size,
                       OPTION message_type, UNSIGNED message_size, OPTION suspend_type);
STATUS NU_Delete_Queue(NU_QUEUE *queue);       /* waiters get NU_QUEUE_DELETED */
STATUS NU_Reset_Queue(NU_QUEUE *queue);        /* drops messages; waiters get NU_QUEUE_RESET */
STATUS NU_Send_To_Front_Of_Queue(NU_QUEUE *queue, VOID *message, UNSIGNED size,
                                 UNSIGNED suspend);
STATUS NU_Send_To_Queue(NU_QUEUE *queue, VOID *message, UNSIGNED size, UNSIGNED suspend);
STATUS NU_Broadcast_To_Queue(NU_QUEUE *queue, VOID *message, UNSIGNED size, UNSIGNED suspend);
STATUS NU_Receive_From_Queue(NU_QUEUE *queue, VOID *message, UNSIGNED size,
                             UNSIGNED *actual_size, UNSIGNED suspend);
UNSIGNED NU_Established_Queues(VOID);
STATUS NU_Queue_Information(NU_QUEUE *queue, CHAR *name, VOID **start_address,
                            UNSIGNED *queue_size, UNSIGNED *available, UNSIGNED *messages,
                            OPTION *message_type, UNSIGNED *message_size, OPTION *suspend_type,
                            UNSIGNED *tasks_waiting, NU_TASK **first_task);
UNSIGNED NU_Queue_Pointers(NU_QUEUE **pointer_list, UNSIGNED maximum_pointers);

/* ---- Semaphores ---- */

STATUS NU_Create_Semaphore(NU_SEMAPHORE *semaphore, CHAR *name, UNSIGNED initial_count,
                           OPTION suspend_type);
STATUS NU_Delete_Semaphore(NU_SEMAPHORE *semaphore);
STATUS NU_Reset_Semaphore(NU_SEMAPHORE *semaphore, UNSIGNED initial_count);
STATUS NU_Obtain_Semaphore(NU_SEMAPHORE *semaphore, UNSIGNED suspend);
STATUS NU_Release_Semaphore(NU_SEMAPHORE *semaphore);
UNSIGNED NU_Established_Semaphores(VOID);
STATUS NU_Semaphore_Information(NU_SEMAPHORE *semaphore, CHAR *name, UNSIGNED *current_count,
                                OPTION *suspend_type, UNSIGNED *tasks_waiting,
                                NU_TASK **first_task);
UNSIGNED NU_Semaphore_Pointers(NU_SEMAPHORE **pointer_list, UNSIGNED maximum_pointers);

/* ---- Event groups ---- */

STATUS NU_Create_Event_Group(NU_EVENT_GROUP *group, CHAR *name);
STATUS NU_Delete_Event_Group(NU_EVENT_GROUP *group);
STATUS NU_Set_Events(NU_EVENT_GROUP *group, UNSIGNED events, OPTION operation);  /* NU_OR,
                                                                                    NU_AND */
STATUS NU_Retrieve_Events(NU_EVENT_GROUP *group, UNSIGNED requested_events, OPTION operation,
                          UNSIGNED *retrieved_events, UNSIGNED suspend);
UNSIGNED NU_Established_Event_Groups(VOID);
STATUS NU_Event_Group_Information(NU_EVENT_GROUP *group, CHAR *name, UNSIGNED *event_flags,
                                  UNSIGNED *tasks_waiting, NU_TASK **first_task);
UNSIGNED NU_Event_Group_Pointers(NU_EVENT_GROUP **pointer_list, UNSIGNED maximum_pointers);

/* ---- Application timers and the clock ---- */

STATUS NU_Create_Timer(NU_TIMER *timer, CHAR *name, VOID (*expiration_routine)(UNSIGNED),
                       UNSIGNED id, UNSIGNED initial_time, UNSIGNED reschedule_time,
                       OPTION enable);
STATUS NU_Delete_Timer(NU_TIMER *timer);       /* a disabled timer only (NU_NOT_DISABLED) */
STATUS NU_Reset_Timer(NU_TIMER *timer, VOID (*expiration_routine)(UNSIGNED),
                      UNSIGNED initial_time, UNSIGNED reschedule_time, OPTION enable);
STATUS NU_Control_Timer(NU_TIMER *timer, OPTION enable);
STATUS NU_Get_Remaining_Time(NU_TIMER *timer, UNSIGNED *remaining_time);
UNSIGNED NU_Established_Timers(VOID);
STATUS NU_Timer_Information(NU_TIMER *timer, CHAR *name, OPTION *enable,
                            UNSIGNED *expirations, UNSIGNED *id, UNSIGNED *initial_time,
                            UNSIGNED *reschedule_time);
UNSIGNED NU_Timer_Pointers(NU_TIMER **pointer_list, UNSIGNED maximum_pointers);

UNSIGNED NU_Retrieve_Clock(VOID);              /* ticks since the kernel started */
VOID NU_Set_Clock(UNSIGNED new_value);
UNSIGNED TMT_Retrieve_Clock(VOID);
extern volatile UNSIGNED TMD_System_Clock;     /* the same count, read directly */

/* ---- Memory pools (allocations come from the pool's own memory) ---- */

STATUS NU_Create_Memory_Pool(NU_MEMORY_POOL *pool, CHAR *name, VOID *start_address,
                             UNSIGNED pool_size, UNSIGNED min_allocation, OPTION suspend_type);
STATUS NU_Delete_Memory_Pool(NU_MEMORY_POOL *pool);
STATUS NU_Allocate_Memory(NU_MEMORY_POOL *pool, VOID **return_pointer, UNSIGNED size,
                          UNSIGNED suspend);
STATUS NU_Allocate_Aligned_Memory(NU_MEMORY_POOL *pool, VOID **return_pointer, UNSIGNED size,
                                  UNSIGNED alignment, UNSIGNED suspend);
STATUS NU_Deallocate_Memory(VOID *memory);
UNSIGNED NU_Established_Memory_Pools(VOID);
STATUS NU_Memory_Pool_Information(NU_MEMORY_POOL *pool, CHAR *name, VOID **start_address,
                                  UNSIGNED *pool_size, UNSIGNED *min_allocation,
                                  UNSIGNED *available, OPTION *suspend_type,
                                  UNSIGNED *tasks_waiting, NU_TASK **first_task);
UNSIGNED NU_Memory_Pool_Pointers(NU_MEMORY_POOL **pointer_list, UNSIGNED maximum_pointers);

/* ---- Partition pools ---- */

STATUS NU_Create_Partition_Pool(NU_PARTITION_POOL *pool, CHAR *name, VOID *start_address,
                                UNSIGNED pool_size, UNSIGNED partition_size,
                                OPTION suspend_type);
STATUS NU_Delete_Partition_Pool(NU_PARTITION_POOL *pool);
STATUS NU_Allocate_Partition(NU_PARTITION_POOL *pool, VOID **return_pointer, UNSIGNED suspend);
STATUS NU_Deallocate_Partition(VOID *partition);
UNSIGNED NU_Established_Partition_Pools(VOID);
STATUS NU_Partition_Pool_Information(NU_PARTITION_POOL *pool, CHAR *name,
                                     VOID **start_address, UNSIGNED *pool_size,
                                     UNSIGNED *partition_size, UNSIGNED *available,
                                     UNSIGNED *allocated, OPTION *suspend_type,
                                     UNSIGNED *tasks_waiting, NU_TASK **first_task);
UNSIGNED NU_Partition_Pool_Pointers(NU_PARTITION_POOL **pointer_list,
                                    UNSIGNED maximum_pointers);

/* ---- Module extension: memory regions, exception handlers, processor mode ---- */

NU_MODULE *NU_Current_Module(VOID);

/* Places a region over [start_address, start_address + size) with NU_MEM_ options. Start and
 * size must be multiples of 4 KB (NU_INVALID_REGION otherwise, and for a size of 0 or a range
 * past 4 GB). Attaching builds its level-1 coarse entries and level-2 small-page entries in the
 * translation tables at KTT_LEVEL_1: flat mapping, access and cache bits from the options. */
STATUS NU_Create_Memory_Region(NU_MEMORY_REGION *region, CHAR *name, VOID *start_address,
                               UNSIGNED size, UNSIGNED options);
STATUS NU_Delete_Memory_Region(NU_MEMORY_REGION *region);   /* detached regions only */
STATUS NU_Attach_Memory_Region(NU_MODULE *module, NU_MEMORY_REGION *region);
STATUS NU_Detach_Memory_Region(NU_MODULE *module, NU_MEMORY_REGION *region);
STATUS NU_Memory_Region_Information(NU_MEMORY_REGION *region, CHAR *name,
                                    VOID **start_address, UNSIGNED *size, UNSIGNED *options);

/* The module's handler of memory faults and other exceptions: called in the faulting context
 * with the fault status as the exception (an instruction-fetch fault adds 16). The previous
 * handler, or null, is stored through old_handler when it is not null. */
STATUS NU_Register_Exception_Handler(NU_MODULE *module, NU_EXCEPTION_HANDLER handler,
                                     NU_EXCEPTION_HANDLER *old_handler);

/* Supervisor and user mode of the calling task, nested: NU_SUPERVISOR_MODE enters supervisor
 * mode and counts, NU_USER_MODE counts down and returns to user mode at 0, calling
 * SM_HOOK_UserMode just before. Tasks start in user mode; HISRs and LISRs are privileged and
 * the calls do nothing there. */
VOID SUC_Supervisor_Mode(VOID);
VOID SUC_User_Mode(VOID);
BOOLEAN SUC_Is_Supervisor_Mode(VOID);
#define NU_SUPERVISOR_MODE() SUC_Supervisor_Mode()
#define NU_USER_MODE() SUC_User_Mode()
#define NU_IS_SUPERVISOR_MODE() SUC_Is_Supervisor_Mode()

/* Defined by the application when it wants to know; the kernel's own does nothing. */
VOID SM_HOOK_UserMode(NU_TASK *thread);

/* ---- Fatal errors ---- */

/* The kernel's fatal-error stop: switches to supervisor mode, stores the code in
 * ERD_Error_Code and calls the hook installed with NU_Set_System_Error_Hook, then returns.
 * Without a hook it reports the code on the host's error output and ends the process. */
VOID ERC_System_Error(INT error_code);
extern INT ERD_Error_Code;
typedef VOID (*NU_SYSTEM_ERROR_HOOK)(INT error_code);
NU_SYSTEM_ERROR_HOOK NU_Set_System_Error_Hook(NU_SYSTEM_ERROR_HOOK hook);  /* returns old */

/* ---- The board port's side ---- */

/* Kernel start: initialises the kernel, calls Application_Initialize once (before the
 * scheduler, privileged, interrupts masked) and runs the scheduler. Never returns. */
VOID INC_Initialize(VOID *first_available_memory);
VOID Application_Initialize(VOID *first_available_memory);   /* the application's */

/* Kernel variables the board port sets up before INC_Initialize: the system stack, and the
 * stack and priority of the kernel's timer HISR (which runs sleeps, time-outs, time slices and
 * application timers). Without a timer HISR stack the kernel uses its own and priority 2. */
extern VOID *TCD_System_Stack;
extern VOID *TCT_System_Limit;
extern VOID *TMD_HISR_Stack_Ptr;
extern UNSIGNED TMD_HISR_Stack_Size;
extern INT TMD_HISR_Priority;

/* The interrupt shell's calls, in interrupt context: bracket the LISR with the context save
 * and restore, and dispatch it by source number. A source without a LISR is a fatal error
 * (NU_UNHANDLED_INTERRUPT). Tasks and HISRs made ready by the LISR run once the exception
 * returns. */
VOID TCT_Interrupt_Context_Save(INT vector);
VOID TCC_Dispatch_LISR(INT vector);
VOID TCT_Interrupt_Context_Restore(VOID);

/* The tick entry: called once per 1 ms tick from the timer's interrupt routine. Counts the
 * clock and the running task's time slice and activates the timer HISR when something is due.
 * Takes the vector so that it may also be registered as a LISR. */
VOID TMT_Timer_Interrupt(INT vector);

/* Told when a vector gets its first LISR (routed = NU_TRUE) and when it loses its last one, so
 * that the board port installs or removes its interrupt shell (INT_Setup_Vector). */
typedef VOID (*NU_VECTOR_HOOK)(INT vector, BOOLEAN routed);
NU_VECTOR_HOOK NU_Set_Vector_Hook(NU_VECTOR_HOOK hook);   /* returns the old one */

/* The kernel's exception entries, for the literals of the vector table: software interrupt,
 * prefetch abort and data abort. An abort names the fault to the current module's exception
 * handler, then calls the fault-return hook in the faulting context, in the mode it faulted in;
 * when that returns the faulting access is retried. */
VOID TCT_Software_Interrupt(VOID);
VOID TCT_Prefetch_Abort(VOID);
VOID TCT_Data_Abort(VOID);
typedef VOID (*NU_FAULT_RETURN_HOOK)(UNSIGNED fault_address);
NU_FAULT_RETURN_HOOK NU_Set_Fault_Return_Hook(NU_FAULT_RETURN_HOOK hook);  /* returns old */

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(NU_TASK) == 176, "the firmware allocates 176-byte task control blocks");
static_assert(sizeof(NU_MEMORY_REGION) == 84, "the firmware allocates 84-byte region records");
#endif

#endif /* PLATFORM_NUCLEUS_NUCLEUS_H */
