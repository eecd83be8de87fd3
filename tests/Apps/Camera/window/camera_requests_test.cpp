// The picture commands the post view hands the camera window: which limit refuses which target,
// the set-as and send-via requests byte for byte as the modem side receives them, and the
// modem side's memory confirmation.

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

std::vector<UINT8> Utf16z(const std::u16string& s) {
  std::vector<UINT8> out;
  for (char16_t c : s) out.insert(out.end(), {static_cast<UINT8>(c), static_cast<UINT8>(c >> 8)});
  out.insert(out.end(), {0, 0});
  return out;
}

std::vector<UINT8> Cat(std::vector<UINT8> a, const std::vector<UINT8>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CameraPictureCommands, EachTargetIsRefusedOnlyBeyondItsLimit) {
  struct Case {
    const char* name;
    INT32 command;
    UINT32 size, free;
    CameraRefusal refusal;
  };
  const Case kCases[] = {
      {"caller image at the limit", ECMD_CAMERA_SET_AS_CALLER_IMAGE, 153599, 0, ECameraNotRefused},
      {"caller image past it", ECMD_CAMERA_SET_AS_CALLER_IMAGE, 153600, 0, ECameraRefusedLargeImage},
      {"message at the limit", ECMD_CAMERA_SEND_VIA_MESSAGE, 307199, 0, ECameraNotRefused},
      {"message past it", ECMD_CAMERA_SEND_VIA_MESSAGE, 307200, 0, ECameraRefusedMessageSize},
      {"e-mail past it", ECMD_CAMERA_SEND_VIA_EMAIL, 307200, 0, ECameraRefusedMessageSize},
      {"Bluetooth of any size", ECMD_CAMERA_SEND_VIA_BT, 0xFFFFFFFF, 0, ECameraNotRefused},
      {"wallpaper one byte short", ECMD_CAMERA_SET_AS_WALLPAPER, 100000, 100019, ECameraRefusedMemoryFull},
      {"wallpaper that fits", ECMD_CAMERA_SET_AS_WALLPAPER, 100000, 100020, ECameraNotRefused},
      {"wallpaper near 4 GB does not wrap", ECMD_CAMERA_SET_AS_WALLPAPER, 0xFFFFFFF0, 0xFFFFFFFF,
       ECameraRefusedMemoryFull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CameraCommandRefusal(c.command, c.size, c.free), c.refusal);
  }
}

TEST(CameraPictureCommands, RequestsAreLaidOutAsTheModemSideReadsThem) {
  // Set as: kind, size, 0, both lengths with their terminators, the paths.
  EXPECT_EQ(CameraSetAsRequest(0, 0x01020304, u"/a/p.jpg", u"/a/Images/p.jpg"),
            Cat(Cat({0, 4, 3, 2, 1, 0, 9, 0, 16, 0}, Utf16z(u"/a/p.jpg")), Utf16z(u"/a/Images/p.jpg")));
  // A caller image names the picture alone, with a first length of 0.
  EXPECT_EQ(CameraSetAsRequest(1, 1234, u"/a/p.jpg", u"/a/Images/p.jpg"),
            Cat({1, 0xD2, 4, 0, 0, 0, 0, 0, 16, 0}, Utf16z(u"/a/Images/p.jpg")));
  // Send via: way, size, 0, the path; a path of 40 characters gives 93 bytes with the header.
  const std::u16string path40 = u"/a/Images/My photos/" + std::u16string(20, u'x');
  const std::vector<UINT8> send = CameraSendViaRequest(7, 70000, path40);
  EXPECT_EQ(send, Cat({7, 0x70, 0x11, 1, 0, 0}, Utf16z(path40)));
  EXPECT_EQ(4 + 1 + send.size(), 93u);
  // Paths that do not fit the modem side's buffers give no request: 1,024 bytes for set as,
  // 1,036 for send via, headers included.
  const std::u16string fitsSend(511, u'p'), first(250, u'q'), photo(252, u'r');
  EXPECT_EQ(4 + 1 + CameraSendViaRequest(5, 1, fitsSend).size(), 1035u);
  EXPECT_TRUE(CameraSendViaRequest(5, 1, fitsSend + u"p").empty());
  EXPECT_EQ(4 + 1 + CameraSetAsRequest(0, 1, first, photo).size(), 1023u);
  EXPECT_TRUE(CameraSetAsRequest(0, 1, first, photo + u"r").empty());
  EXPECT_FALSE(CameraSetAsRequest(1, 1, first + u"q", photo).empty()) << "a caller image carries one path";
}

}  // namespace
