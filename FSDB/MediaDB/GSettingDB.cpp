#include "FSDB/MediaDB/GSettingDB.h"

#include "FSDB/MediaDB/DBAccess.h"

UINT16 GSettingDB::SetBacklightNormal(UINT8 v) {
  return SetByte(KDB_SETTING, "SetBacklightNormal", "UPDATE GSetting SET BlightNormal=%d", v);
}
UINT16 GSettingDB::SetBacklightDimmed(UINT8 v) {
  return SetByte(KDB_SETTING, "SetBacklightDimmed", "UPDATE GSetting SET BlightDimmed=%d", v);
}
UINT16 GSettingDB::SetTouchpadLight(UINT8 v) {
  return SetByte(KDB_SETTING, "SetTouchpadLight", "UPDATE GSetting SET TouchpadLight=%d", v);
}
UINT16 GSettingDB::SetBrightness(UINT8 v) {
  return SetByte(KDB_SETTING, "SetBrightness", "UPDATE GSetting SET Brightness=%d", v);
}
UINT16 GSettingDB::SetEventDisplay(UINT8 v) {
  return SetByte(KDB_SETTING, "SetEventDisplay", "UPDATE GSetting SET EventDisplay=%d", v);
}
UINT16 GSettingDB::SetTVoutMode(UINT8 v) {
  return SetByte(KDB_SETTING, "SetTVoutMode", "UPDATE GSetting SET TVoutMode=%d", v);
}
UINT16 GSettingDB::SetMassStorage(UINT8 v) {
  return SetByte(KDB_SETTING, "SetMassStorage", "UPDATE GSetting SET MassStorage=%d", v);
}
UINT16 GSettingDB::SetUMSUpdated(UINT8 v) {
  return SetByte(KDB_SETTING, "SetUMSUpdated", "UPDATE GSetting SET UMSUpdated=%d", v);
}
UINT16 GSettingDB::SetBTVisibleForMMC(UINT8 v) {
  return SetByte(KDB_SETTING, "SetBTVisibleForMMC", "UPDATE GSetting SET BTVisibleForMMC=%d", v);
}
UINT16 GSettingDB::SetTutorialStart(UINT8 v) {
  return SetByte(KDB_SETTING, "SetTutorialStart", "UPDATE GSetting SET TutorialStart=%d", v);
}
UINT16 GSettingDB::GetBacklightNormal(UINT8* v) {
  return GetByte(KDB_SETTING, "GetBacklightNormal", "SELECT BlightNormal FROM GSetting", v);
}
UINT16 GSettingDB::GetBacklightDimmed(UINT8* v) {
  return GetByte(KDB_SETTING, "GetBacklightDimmed", "SELECT BlightDimmed FROM GSetting", v);
}
UINT16 GSettingDB::GetTouchpadLight(UINT8* v) {
  return GetByte(KDB_SETTING, "GetTouchpadLight", "SELECT TouchpadLight FROM GSetting", v);
}
UINT16 GSettingDB::GetBrightness(UINT8* v) {
  return GetByte(KDB_SETTING, "GetBrightness", "SELECT Brightness FROM GSetting", v);
}
UINT16 GSettingDB::GetEventDisplay(UINT8* v) {
  return GetByte(KDB_SETTING, "GetEventDisplay", "SELECT EventDisplay FROM GSetting", v);
}
UINT16 GSettingDB::GetTVoutMode(UINT8* v) {
  return GetByte(KDB_SETTING, "GetTVoutMode", "SELECT TVoutMode FROM GSetting", v);
}
UINT16 GSettingDB::GetMassStorage(UINT8* v) {
  return GetByte(KDB_SETTING, "GetMassStorage", "SELECT MassStorage FROM GSetting", v);
}
UINT16 GSettingDB::GetUMSUpdated(UINT8* v) {
  return GetByte(KDB_SETTING, "GetUMSUpdated", "SELECT UMSUpdated FROM GSetting", v);
}
UINT16 GSettingDB::GetBTVisibleForMMC(UINT8* v) {
  return GetByte(KDB_SETTING, "GetBTVisibleForMMC", "SELECT BTVisibleForMMC FROM GSetting", v);
}
UINT16 GSettingDB::GetTutorialStart(UINT8* v) {
  return GetByte(KDB_SETTING, "GetTutorialStart", "SELECT TutorialStart FROM GSetting", v);
}

UINT16 GSettingDB::GsettingReset() {
  DbCall c(KDB_SETTING, "GsettingReset");
  return c.Update(
      "UPDATE GSetting SET BlightNormal=0, BlightDimmed=1, TouchpadLight=0, Brightness=5, EventDisplay=0, "
      "TVoutMode=0, MassStorage=1, UMSUpdated=1, BTVisibleForMMC=0");
}
