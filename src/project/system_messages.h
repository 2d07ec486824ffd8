#pragma once
// Failures reported by the system (errno values, Windows error codes,
// std::error_code) in the program's own words, which the interface shows in
// its language. The system's text is kept only for causes the program has no
// message of its own for.
#include <string>
#include <string_view>
#include <system_error>

#include "codec/err.h"

namespace tarn {

// The program's messages for the common causes.
inline constexpr const char* kNotFound = "No se encuentra el archivo o la carpeta";
inline constexpr const char* kNoPermission = "No hay permiso para usar este archivo o carpeta";
inline constexpr const char* kDiskFull = "El disco está lleno";
inline constexpr const char* kReadOnly = "El disco o la carpeta es de solo lectura";
inline constexpr const char* kPathTooLong = "La ruta es demasiado larga";
inline constexpr const char* kNotAFolder = "Parte de la ruta no es una carpeta";
inline constexpr const char* kInUse = "Otro programa está usando el archivo";
inline constexpr const char* kAlreadyThere = "Ya existe un archivo con ese nombre";
inline constexpr const char* kIsAFolder = "Es una carpeta, no un archivo";
inline constexpr const char* kDiskFault = "Error de lectura o escritura en el disco";

// The program's message for an errno value; empty when it has none.
std::string_view errnoMessage(int e);
// The program's message for a Windows error code (GetLastError); empty when
// it has none. The codes are the system's fixed numbers, so the table is the
// same on every build.
std::string_view windowsMessage(unsigned long code);

// The failure as an error value: the program's message, else the system's text.
Err errnoFailure(int e);
Err codeFailure(const std::error_code& ec);

}  // namespace tarn
