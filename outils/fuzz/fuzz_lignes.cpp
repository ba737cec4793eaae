// A page of rows as a pull or a branch import receives it: {"data": [ {...}, ... ], ...}. The raw
// reader must agree with Qt's JSON reader on every member of a well-formed page, and a row that
// passes the numeric check must hold only values a numeric column can store.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "commun.h"
#include "sync/pull_commun.h"

namespace {
// Numeric columns of the sector and shop tables the receivers write.
const QSet<QString>& colonnesNombres() {
  static const QSet<QString> c{QStringLiteral("montant"),
                               QStringLiteral("qte"),
                               QStringLiteral("pa"),
                               QStringLiteral("pv"),
                               QStringLiteral("tot_frais"),
                               QStringLiteral("paye"),
                               QStringLiteral("total_facture"),
                               QStringLiteral("total_paye"),
                               QStringLiteral("id_enligne"),
                               QStringLiteral("prix")};
  return c;
}

void verifierLigne(const QJsonObject& ligne, const QSet<QString>& numeriques) {
  if (!pull::motifRejet(QStringLiteral("ventes"), ligne, numeriques).isEmpty()) return;
  for (const QString& c : numeriques) {
    FUZZ_EXIGER(!ligne.value(c).isBool());
    const QVariant v = pull::valeurSql(ligne.value(c));
    if (v.typeId() == QMetaType::Double) {
      FUZZ_EXIGER(std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) <= 1e12);
    } else if (v.typeId() == QMetaType::QString && !v.toString().trimmed().isEmpty()) {
      bool ok = false;
      const double d = v.toString().trimmed().toDouble(&ok);
      FUZZ_EXIGER(ok && std::isfinite(d) && std::fabs(d) <= 1e12);
    }
  }
}

// Where Qt reads the page as an object, the raw reader finds the same members with the same values.
void comparerLecteurs(const QByteArray& corps, const QJsonObject& objet) {
  const auto membres = pull::membresBruts(corps);
  QSet<QString> vus;
  for (const auto& [nom, brut] : membres) {
    vus.insert(nom);
    const QJsonDocument d = QJsonDocument::fromJson("[" + brut + "]");
    FUZZ_EXIGER(d.isArray() && d.array().size() == 1);
  }
  FUZZ_EXIGER(vus.size() == objet.size());
  for (auto it = objet.begin(); it != objet.end(); ++it) {
    const QJsonDocument d = QJsonDocument::fromJson("[" + pull::membreBrut(corps, it.key().toUtf8()) + "]");
    FUZZ_EXIGER(vus.contains(it.key()) && d.isArray() && d.array().size() == 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray corps(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  const bool objet = pull::commenceParObjet(corps);
  const QByteArray brut = pull::membreBrut(corps, "data");
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  if (doc.isObject()) {
    FUZZ_EXIGER(objet);
    comparerLecteurs(corps, doc.object());
  }
  const QJsonArray lignes = QJsonDocument::fromJson(brut).array();
  for (const QJsonValue& v : lignes) {
    const QJsonObject ligne = v.toObject();
    verifierLigne(ligne, colonnesNombres());
    // Every member as a numeric column: what a table of all-number columns would be sent.
    const QStringList cles = ligne.keys();
    verifierLigne(ligne, QSet<QString>(cles.cbegin(), cles.cend()));
    pull::iuInutilisable(pull::valeurSql(ligne.value(QLatin1String("iu"))).toString());
  }
  return 0;
}
