# The suite's long entries and their rough cost in seconds of a calm release run. ctest starts
# entries in descending order of cost; once a tree has run the suite, its own timings
# (Testing/Temporary/CTestCostData.txt) take over, so this only orders a first run. Entries not
# listed count as cheap. Keep the longest few here when an entry grows long.
set(PHONE_TEST_COSTS
  scenario.camera_idle 60
  scenario.camcorder_idle 60
)
