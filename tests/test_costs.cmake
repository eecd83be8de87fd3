# The suite's long entries and their rough cost in seconds of a calm release run. ctest starts
# entries in descending order of cost; once a tree has run the suite, its own timings
# (Testing/Temporary/CTestCostData.txt) take over, so this only orders a first run. Entries not
# listed count as cheap. Keep the longest few here when an entry grows long; a program of long
# cases gives them all one cost instead (phone_test ... COST N).
set(PHONE_TEST_COSTS
  scenario.music_request 26
  scenario.camcorder_idle 20
  scenario.movie_sync_after_avi 16
  scenario.usb_mtp_tools 15
  scenario.modem_previews 15
  scenario.repaint_lists 14
  scenario.camera_idle 14
  scenario.album_rotate_save 14
  scenario.shell_video 13
  scenario.album 13
  scenario.album_gif 11
  scenario.camcorder_record 10
  scenario.music_library 9
  scenario.camcorder_message 9
  scenario.camcorder_sound 9
  scenario.clip_factory 9
  scenario.movie_video_tv 8
  scenario.factory_recording_document 7
  scenario.usb_mtp_large_file 6
  PictureFuzzTest.MutatedPicturesNeverStopThePhone 11
  LongUse.TenMinutesOfKeysGrowTheSimulatorByLessThan3MB 15
  RandomSession.NoPanicSoundStorageAndTheSameOutputOnEveryRun 15
  RandomSession.PowerCutsAtRandomMomentsLeaveSoundStorageThatPowersOn 8
)
