// The camera window's name editor under mutated answers from the modem side: whatever the typed
// text holds, the running camera's name stays a name of at most 29 characters that keeps the
// files in their folder, and the editor completes and goes once the answer and the screen are
// back, in either order.

#include <algorithm>
#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraWnd.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/mutate.h"

namespace {

class CameraDefaultNameTest : public camera_test::CameraWindowBoard {};

std::u16string Field(const UNICHAR* field) {
  return std::u16string(field, std::find(field, field + kDefaultNameChars, u'\0'));
}

TEST_F(CameraDefaultNameTest, MutatedAnswersLeaveANameThatKeepsTheFilesInTheirFolder) {
  Run(
      [&] {
        CCameraWnd camera;
        Prepare(&camera);
        camera.mCameraModel->LoadCamcorderSettings(nullptr, nullptr);
        camera.mCameraModel->LoadCameraSettings(nullptr, nullptr);
        CCamSettings* photo = camera.mCameraModel->GetCameraSettings();
        CRecordSettings* clip = camera.mCameraModel->GetRecordSettings();
        ASSERT_NE(photo, nullptr);
        ASSERT_NE(clip, nullptr);
        std::vector<UINT8> seed;
        for (char16_t c : std::u16string(u"Holiday")) {
          seed.push_back(static_cast<UINT8>(c));
          seed.push_back(static_cast<UINT8>(c >> 8));
        }
        seed.insert(seed.end(), {0, 0});
        testsupport::Rng rng{testsupport::FuzzSeed(0xdefa17)};
        UINT8 screenBack[2] = {0, 17};
        const int rounds = testsupport::FuzzRounds(20000, 2000);
        for (int round = 0; round < rounds; ++round) {
          const INT32 mode = round % 2;
          camera.EditDefaultName(nullptr, mode, nullptr, nullptr);
          ASSERT_NE(camera.mDefaultname, nullptr);
          std::vector<UINT8> answer = testsupport::Mutate(seed, rng);
          const bool screenFirst = rng.next() % 2 == 0;
          if (screenFirst) camera._CommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, screenBack, 2);
          camera._CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, answer.empty() ? nullptr : answer.data(),
                              static_cast<UINT>(answer.size()));
          if (!screenFirst) camera._CommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, screenBack, 2);
          ASSERT_EQ(camera.mDefaultname, nullptr) << "round " << round << ": complete and gone";
          for (const UNICHAR* field : {photo->DefaultName, clip->DefaultName}) {
            const std::u16string name = Field(field);
            ASSERT_LT(name.size(), kDefaultNameChars) << "round " << round;
            ASSERT_EQ(name.find_first_of(u"/\\:*?\"<>|"), std::u16string::npos) << "round " << round;
            ASSERT_EQ(name.find(u".."), std::u16string::npos) << "round " << round;
          }
        }
        EXPECT_EQ(Field(photo->DefaultName).empty() && Field(clip->DefaultName).empty(), false)
            << "some answers were names";
      },
      600 * sim::kSecond);
}

}  // namespace
