#include "secteurs/ecole/structure_ecole.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"

namespace structureEcole {
const QString kDoublon = QStringLiteral("Ce nom ou ce code existe déjà.");
const QString kRefusSuppression = QStringLiteral(
    "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer.");
const QString kAucuneDonnee = QStringLiteral("Aucune donnée à synchroniser !");

namespace {
constexpr int kDelaiPoussee = 10000;
}

QString nouvelIu() { return horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu(); }

bool doublon(const Rows& lignes, const QString& nom, const QString& code) {
  for (const Row& l : lignes)
    if (enTexte::champ(l, "nom") == nom || enTexte::champ(l, "code") == code) return true;
  return false;
}

Rows filtrer(const Rows& lignes, const QString& recherche, const QStringList& colonnes) {
  const QString q = recherche.toLower();
  if (q.isEmpty()) return lignes;
  Rows gardees;
  for (const Row& l : lignes)
    for (const QString& c : colonnes)
      if (enTexte::valeur(l.value(c)).toLower().contains(q)) {
        gardees << l;
        break;
      }
  return gardees;
}

QString iuDe(const Rows& lignes, const QVariant& id) {
  const QString cle = enTexte::valeur(id);
  for (const Row& l : lignes)
    if (enTexte::champ(l, "id") == cle) return enTexte::champ(l, "iu");
  return {};
}

Rows idsEntiers(const Rows& lignes) {
  Rows gardees;
  gardees.reserve(lignes.size());
  for (const Row& l : lignes) {
    const QVariant id = l.value(QStringLiteral("id"));
    bool ok = false;
    if (id.typeId() == QMetaType::Double) {
      const double d = id.toDouble();
      ok = d == double(qint64(d));
    } else {
      id.toString().toLongLong(&ok);
    }
    if (ok) {
      gardees << l;
    } else {
      qInfo().noquote() << QStringLiteral("Ligne ignorée, identifiant non entier : ") + enTexte::valeur(id) +
                               QStringLiteral(" (") + enTexte::champ(l, "nom") + QLatin1Char(')');
    }
  }
  return gardees;
}

bool admin() { return PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin"); }

QCoro::Task<bool> pousser(QString table, QString chemin, QString champ) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idSuc = p.texte(QStringLiteral("idsuc"));
  EnvoiManuel e;
  e.table = table;
  e.selection = QStringLiteral("idm=? AND id_suc=?");
  e.arguments = {idm, idSuc};
  e.chemin = chemin;
  e.champ = champ;
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = kDelaiPoussee;
  e.marquer = false;
  try {
    const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(std::move(e));
    switch (r.issue) {
      case ResultatEnvoiManuel::Issue::Envoye:
        co_return true;
      case ResultatEnvoiManuel::Issue::Rien:
        qInfo().noquote() << kAucuneDonnee;
        break;
      case ResultatEnvoiManuel::Issue::Refuse:
        qInfo().noquote() << r.texteRefus();
        break;
      case ResultatEnvoiManuel::Issue::Echec:
        qInfo().noquote() << r.message;
        break;
    }
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("Structure non envoyée : ") + texteErreur(ex);
  }
  co_return false;
}
}  // namespace structureEcole
