#pragma once
#include <QString>

namespace sw {

// Files that hold what decodes to passwords are their owner's alone. On
// Linux that is the mode bits; on Windows the folder's access list decides,
// which no mode bit shows, so nothing is set and nothing is said there.

// While one lives, files this process makes are made for their owner only.
class OwnerOnlyFiles
{
public:
    OwnerOnlyFiles();
    ~OwnerOnlyFiles();
    OwnerOnlyFiles(const OwnerOnlyFiles &) = delete;
    OwnerOnlyFiles &operator=(const OwnerOnlyFiles &) = delete;

private:
    unsigned m_previousMask = 0;
};

// The file exists and its group or other users may read it.
bool ReadableByOthers(const QString &path);

} // namespace sw
