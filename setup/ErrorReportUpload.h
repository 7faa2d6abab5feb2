#pragma once
// The upload of the error-report archives at the end of a successful run:
// each archive of the error-reports folder goes to the maker's log-upload
// service as a multipart POST with a signed authorization header, and is
// deleted once the service answered 200. The first failure stops the
// uploads; the remaining archives wait for the next success.

#include "platform/core/String.h"

class RouterOperations;
class SetupThread;

// router: the process's router operations (their cached device facts) when null.
bool SendErrorLogs(SetupThread* thread, RouterOperations* router = nullptr);
bool SendErrorLog(SetupThread* thread, const Ryx::String& path, RouterOperations* router = nullptr);

// The service's address, access identifier and key are the bundled settings
// "UploadServiceHost", "UploadAccessId" and "UploadSigningKey", each
// overridden by the debug list's key of that name + "Override" when set.

// Base64 of HMAC-SHA1 over the base string, keyed with "UploadSigningKey";
// empty when no key is configured.
Ryx::String SignUploadBaseString(const Ryx::String& base);

// "errorcode": the archive's file name up to its first blank, else all of it.
Ryx::String ErrorCodeOfArchive(const Ryx::String& fileName);
