#pragma once
// The part of the public WinTab 1.x interface the program uses, declared
// here: the library (wintab32.dll, installed by tablet drivers) is loaded
// at run time when present and never linked. Used by the program and by
// the test library that stands in for a driver.
#include <windows.h>

namespace tarn::wintab {

using HCTX = HANDLE;
using WTPKT = DWORD;
using FIX32 = DWORD;

// WTInfo categories and indices.
inline constexpr UINT WTI_INTERFACE = 1;
inline constexpr UINT IFC_NDEVICES = 4;
inline constexpr UINT WTI_DEFCONTEXT = 3;
inline constexpr UINT WTI_DEFSYSCTX = 4;
inline constexpr UINT WTI_DEVICES = 100;
inline constexpr UINT DVC_X = 12;
inline constexpr UINT DVC_Y = 13;
inline constexpr UINT DVC_NPRESSURE = 15;
inline constexpr UINT DVC_ORIENTATION = 17;
inline constexpr UINT WTI_CURSORS = 200;
inline constexpr UINT CSR_TYPE = 20;

// Packet fields, in the order they are laid out in a packet.
inline constexpr WTPKT PK_CONTEXT = 0x0001;
inline constexpr WTPKT PK_STATUS = 0x0002;
inline constexpr WTPKT PK_TIME = 0x0004;
inline constexpr WTPKT PK_CHANGED = 0x0008;
inline constexpr WTPKT PK_SERIAL_NUMBER = 0x0010;
inline constexpr WTPKT PK_CURSOR = 0x0020;
inline constexpr WTPKT PK_BUTTONS = 0x0040;
inline constexpr WTPKT PK_X = 0x0080;
inline constexpr WTPKT PK_Y = 0x0100;
inline constexpr WTPKT PK_Z = 0x0200;
inline constexpr WTPKT PK_NORMAL_PRESSURE = 0x0400;
inline constexpr WTPKT PK_TANGENT_PRESSURE = 0x0800;
inline constexpr WTPKT PK_ORIENTATION = 0x1000;

// Context options.
inline constexpr UINT CXO_SYSTEM = 0x0001;
inline constexpr UINT CXO_MESSAGES = 0x0004;

// Messages, from the context's message base.
inline constexpr UINT WT_DEFBASE = 0x7FF0;
inline constexpr UINT WT_PACKET_OFFSET = 0;

inline constexpr int LCNAMELEN = 40;

struct AXIS {
  LONG axMin;
  LONG axMax;
  UINT axUnits;
  FIX32 axResolution;
};

struct ORIENTATION {
  int orAzimuth;
  int orAltitude;
  int orTwist;
};

struct LOGCONTEXTW {
  WCHAR lcName[LCNAMELEN];
  UINT lcOptions;
  UINT lcStatus;
  UINT lcLocks;
  UINT lcMsgBase;
  UINT lcDevice;
  UINT lcPktRate;
  WTPKT lcPktData;
  WTPKT lcPktMode;
  WTPKT lcMoveMask;
  DWORD lcBtnDnMask;
  DWORD lcBtnUpMask;
  LONG lcInOrgX, lcInOrgY, lcInOrgZ;
  LONG lcInExtX, lcInExtY, lcInExtZ;
  LONG lcOutOrgX, lcOutOrgY, lcOutOrgZ;
  LONG lcOutExtX, lcOutExtY, lcOutExtZ;
  FIX32 lcSensX, lcSensY, lcSensZ;
  BOOL lcSysMode;
  int lcSysOrgX, lcSysOrgY;
  int lcSysExtX, lcSysExtY;
  FIX32 lcSysSensX, lcSysSensY;
};

// The packet the program asks for: these fields, absolute buttons.
inline constexpr WTPKT kPacketData =
    PK_SERIAL_NUMBER | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE | PK_ORIENTATION;
struct PACKET {
  UINT pkSerialNumber;
  UINT pkCursor;
  DWORD pkButtons;
  LONG pkX;
  LONG pkY;
  UINT pkNormalPressure;
  ORIENTATION pkOrientation;
};

using WTInfoWFn = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using WTOpenWFn = HCTX(WINAPI*)(HWND w, LOGCONTEXTW* context, BOOL enable);
using WTCloseFn = BOOL(WINAPI*)(HCTX);
using WTPacketsGetFn = int(WINAPI*)(HCTX, int maxPackets, LPVOID packets);
using WTEnableFn = BOOL(WINAPI*)(HCTX, BOOL);
using WTOverlapFn = BOOL(WINAPI*)(HCTX, BOOL);
using WTQueueSizeSetFn = BOOL(WINAPI*)(HCTX, int);

}  // namespace tarn::wintab
