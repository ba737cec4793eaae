#pragma once

#include <QJsonArray>
#include <QString>

class ServeurEssai;

// The stand-in's trip endpoint api_courses.php (endpoints.h registers it).
namespace courses_essai {
// The sale lines "add_passager" wrote for the firm (pushed rows no device sent), in iu order.
QJsonArray lignes(ServeurEssai& serveur, const QString& idm);
}  // namespace courses_essai
