#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/serveur_http.h"

class ServeurEssai;

// api_antivol_wumio.php, app_update.php, version.json, installers
void enregistrerPostes(ServeurEssai& serveur);
// api_fidelite_positions.php "envoyer", answered through the map token's handler.
ReponseHttp positionsEnvoyeesEssai(ServeurEssai& serveur, const RequeteHttp& r);

namespace installeursEssai {
// The bytes of every installer the stand-in makes, and the SHA-256 of its first `taille` bytes.
QByteArray octets(qint64 debut, qint64 n);
QString empreinte(qint64 taille);
// mode: "longueur", "lent" (answers after 1.5 s), "coupe" (half the bytes, then the connection
// closes) or "erreur" (500).
void publier(ServeurEssai& serveur, const QString& nom, qint64 taille,
             const QString& mode = QStringLiteral("longueur"));
void publierVersion(ServeurEssai& serveur, const QJsonObject& version);
void scripterAntivol(ServeurEssai& serveur, const QString& serie, bool bloquer, bool demande);
// The owner's side of the anti-theft list: a locatable product and a terminal as its last traces
// left it (times in milliseconds since the epoch).
struct AppareilAntivolEssai {
  QString serie{};
  QString produitId{};
  QString appareil{};  // empty: never registered on its terminal
  bool vole = false;
  bool toujours = false;
  std::optional<double> lat{}, lng{}, positionLe{}, traceLe{};
};
void produitAntivol(ServeurEssai& serveur, const QString& idm, const QString& id, const QString& nom);
void appareilAntivol(ServeurEssai& serveur, const QString& idm, const AppareilAntivolEssai& a);
}  // namespace installeursEssai
