#pragma once
#include <QString>

namespace sw {

// Why the last statement of a connection failed, without QtSql, so that a
// screen can word it: the driver's text, whether the link to the database
// is gone, and whether the text is meant for the operator as it stands (an
// error of ours or of the driver, not the database refusing a statement).
struct DbFailure
{
    QString cause;
    bool linkLost = false;
    bool ownText = false;

    bool isFailure() const { return linkLost || !cause.isEmpty(); }
};

// What a failed save tells the operator when the database refused it.
inline const QString kSaveFailedText = QStringLiteral("数据保存失败,请检查网络连接是否正常");

} // namespace sw
