// The system's failure codes mapped to the program's messages.
#include "project/system_messages.h"

#include <cerrno>
#include <cstring>

namespace tarn {

std::string_view errnoMessage(int e) {
  using E = std::errc;
  switch (e) {
    case int(E::no_such_file_or_directory):
    case int(E::no_such_device):
    case int(E::no_such_device_or_address): return kNotFound;
    case int(E::permission_denied):
    case int(E::operation_not_permitted): return kNoPermission;
    case int(E::no_space_on_device):
#ifdef EDQUOT
    case EDQUOT:  // the user's quota on the disk
#endif
      return kDiskFull;
    case int(E::read_only_file_system): return kReadOnly;
    case int(E::filename_too_long): return kPathTooLong;
    case int(E::not_a_directory): return kNotAFolder;
    case int(E::device_or_resource_busy):
    case int(E::text_file_busy): return kInUse;
    case int(E::file_exists): return kAlreadyThere;
    case int(E::is_a_directory): return kIsAFolder;
    case int(E::io_error): return kDiskFault;
    default: return {};
  }
}

std::string_view windowsMessage(unsigned long code) {
  switch (code) {
    case 2:     // ERROR_FILE_NOT_FOUND
    case 3:     // ERROR_PATH_NOT_FOUND
    case 15:    // ERROR_INVALID_DRIVE
    case 21:    // ERROR_NOT_READY (no disc in the drive)
    case 53:    // ERROR_BAD_NETPATH
    case 67:    // ERROR_BAD_NET_NAME
    case 161:   // ERROR_BAD_PATHNAME
      return kNotFound;
    case 5:     // ERROR_ACCESS_DENIED
    case 1314:  // ERROR_PRIVILEGE_NOT_HELD
      return kNoPermission;
    case 39:    // ERROR_HANDLE_DISK_FULL
    case 112:   // ERROR_DISK_FULL
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      return kDiskFull;
    case 19:    // ERROR_WRITE_PROTECT
    case 6009:  // ERROR_FILE_READ_ONLY
      return kReadOnly;
    case 206:   // ERROR_FILENAME_EXCED_RANGE
    case 111:   // ERROR_BUFFER_OVERFLOW (a name too long for the call)
      return kPathTooLong;
    case 267:   // ERROR_DIRECTORY (the directory name is invalid)
      return kNotAFolder;
    case 32:    // ERROR_SHARING_VIOLATION
    case 33:    // ERROR_LOCK_VIOLATION
    case 170:   // ERROR_BUSY
      return kInUse;
    case 80:    // ERROR_FILE_EXISTS
    case 183:   // ERROR_ALREADY_EXISTS
      return kAlreadyThere;
    case 23:    // ERROR_CRC
    case 29:    // ERROR_WRITE_FAULT
    case 30:    // ERROR_READ_FAULT
    case 1117:  // ERROR_IO_DEVICE
      return kDiskFault;
    default: return {};
  }
}

Err errnoFailure(int e) {
  if (std::string_view m = errnoMessage(e); !m.empty()) return Err(std::string(m));
  const char* raw = std::strerror(e);
  return Err(raw && *raw ? raw : "Error del sistema " + std::to_string(e));
}

Err codeFailure(const std::error_code& ec) {
  if (!ec) return Err();
  // The portable condition first (errno numbers), then the code itself when
  // it is one of the system's own.
  const std::error_condition c = ec.default_error_condition();
  if (c.category() == std::generic_category())
    if (std::string_view m = errnoMessage(c.value()); !m.empty()) return Err(std::string(m));
#ifdef _WIN32
  if (ec.category() == std::system_category())
    if (std::string_view m = windowsMessage(unsigned(ec.value())); !m.empty()) return Err(std::string(m));
#endif
  std::string raw = ec.message();
  return Err(raw.empty() ? "Error del sistema " + std::to_string(ec.value()) : raw);
}

}  // namespace tarn
