// A batch of uploaded rows as the stand-in receives it, by the engine's push (rows read in place, each
// stored as its text) or by hand (the array read whole). The in-place reader finds every row Qt's
// reader finds, the check judges a row in place as it does read whole, and a row it accepts can be stored:
// plain column names written once, a key, and money and quantity columns holding finite numbers within the
// ceiling.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "commun.h"
#include "core/json_brut.h"
#include "serveur_essai/controle_envois_essai.h"

namespace {
bool nomSimple(const QString& nom) {
  if (nom.isEmpty()) return false;
  for (qsizetype i = 0; i < nom.size(); ++i) {
    const QChar c = nom[i];
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                    (i > 0 && c >= u'0' && c <= u'9');
    if (!ok) return false;
  }
  return true;
}

bool cle(const QJsonValue& v) { return (v.isString() && !v.toString().isEmpty()) || v.isDouble(); }

void verifierAcceptee(const QString& table, const QJsonObject& ligne, const QString& cleLocale) {
  FUZZ_EXIGER(!ligne.isEmpty());
  FUZZ_EXIGER(cle(ligne.value(QLatin1String("iu"))) || cle(ligne.value(cleLocale)));
  for (auto it = ligne.begin(); it != ligne.end(); ++it) {
    FUZZ_EXIGER(nomSimple(it.key()));
    if (!controleEnvoisEssai::colonneNombre(table, it.key())) continue;
    const QJsonValue v = it.value();
    if (v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) continue;
    FUZZ_EXIGER(v.isDouble() || v.isString());
    bool lu = true;
    const double d = v.isDouble() ? v.toDouble() : v.toString().trimmed().toDouble(&lu);
    FUZZ_EXIGER(lu && std::isfinite(d) && std::fabs(d) <= controleEnvoisEssai::kPlafond);
    if (bornesColonnes::jamaisNegative(table, it.key())) FUZZ_EXIGER(d >= 0);
  }
}

// The member as the in-place reader read it agrees with Qt's value.
bool memeCle(const QJsonValue& brut, const QJsonValue& qt) {
  if (qt.isUndefined()) return brut.isNull();  // what the reader leaves for an absent member
  if (brut.isDouble() || qt.isDouble())
    return brut.isDouble() && qt.isDouble() && brut.toDouble() == qt.toDouble();
  return brut == qt;
}

// Without the devices' schema, every column but the keys is taken as a number.
bool colonneNombreFuzz(const QString&, const QString& colonne) {
  return colonne != QLatin1String("iu") && colonne != QLatin1String("_lid") && colonne != QLatin1String("id");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  controleEnvoisEssai::fournirColonnesNombre(&colonneNombreFuzz);
  const QByteArray corps(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  const QString table = corps.size() % 2 ? QStringLiteral("ventes") : QStringLiteral("produits");
  const auto lignes = controleEnvoisEssai::lireLot(corps);
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  bool objets = doc.isArray();
  for (const QJsonValue& v : doc.array()) objets = objets && v.isObject();
  if (objets) {
    FUZZ_EXIGER(lignes && lignes->size() == doc.array().size());
    for (qsizetype i = 0; i < lignes->size(); ++i) {
      const QJsonObject qt = doc.array().at(i).toObject();
      FUZZ_EXIGER(QJsonDocument::fromJson(lignes->at(i).texte.toByteArray()).object() == qt);
      if (jsonBrut::membres(lignes->at(i).texte).size() != qt.size()) continue;  // a member written twice
      FUZZ_EXIGER(memeCle(lignes->at(i).iu, qt.value(QLatin1String("iu"))));
      FUZZ_EXIGER(memeCle(lignes->at(i).lid, qt.value(QLatin1String("_lid"))));
      FUZZ_EXIGER(memeCle(lignes->at(i).idm, qt.value(QLatin1String("idm"))));
      FUZZ_EXIGER(memeCle(lignes->at(i).idSuc, qt.value(QLatin1String("id_suc"))));
    }
  }
  if (lignes) {
    for (const controleEnvoisEssai::LigneRecue& l : *lignes) {
      QJsonObject ligne;
      const QString motif = controleEnvoisEssai::refusTexte(table, l.texte, QStringLiteral("_lid"), &ligne);
      // Judged in place or read whole, one verdict.
      FUZZ_EXIGER(controleEnvoisEssai::refusTexte(table, l.texte, QStringLiteral("_lid")) == motif);
      if (!motif.isEmpty()) continue;
      FUZZ_EXIGER(jsonBrut::membres(l.texte).size() == ligne.size());
      verifierAcceptee(table, ligne, QStringLiteral("_lid"));
    }
  }
  for (const QJsonValue& v : doc.array()) {
    const QString motif = controleEnvoisEssai::refus(table, v.toObject(), QStringLiteral("id"));
    if (motif.isEmpty()) verifierAcceptee(table, v.toObject(), QStringLiteral("id"));
  }
  return 0;
}
