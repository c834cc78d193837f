#pragma once
// A rename of one attribute in the header of a finished single-part OpenEXR file, in place. OpenImageIO's OpenEXR
// writer leaves out every attribute whose name starts with "oiio:", though its reader takes such an attribute from
// the file as it is: the tool writes `oiio:ColorSpace` under a stand-in name of the same length and renames it
// once the file is complete, so that OpenImageIO's programs report the colour space the file is in.

#include <string>

// Renames the attribute `from` to `to` (names of one length) in the header of the OpenEXR file open on
// `descriptor`. False when the file is no single-part OpenEXR file, holds no such attribute, or a read or write
// fails.
bool RenameExrHeaderAttribute(int descriptor, const std::string& from, const std::string& to);
