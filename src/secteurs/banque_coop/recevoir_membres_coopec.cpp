#include "secteurs/banque_coop/recevoir_membres_coopec.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/api_http.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/disposition.h"

namespace {
enum class LectureRC { Texte, Brut, Entier, Reel, ReelOuZero, Statut };
struct ColonneRC {
  const char* nom;
  LectureRC lecture;
};

// clang-format off
const QList<ColonneRC> kColonnesMembresRC{
    {"idm", LectureRC::Texte}, {"idsuc", LectureRC::Texte}, {"nbre_parts", LectureRC::Entier},
    {"paye", LectureRC::Reel}, {"credit_accorde", LectureRC::Reel}, {"taux_interet", LectureRC::Reel},
    {"montant", LectureRC::ReelOuZero}, {"delete_status", LectureRC::Statut},
    {"nom", LectureRC::Brut}, {"postnom", LectureRC::Brut}, {"prenom", LectureRC::Brut},
    {"civilite", LectureRC::Brut}, {"lieu_naissance", LectureRC::Brut}, {"date_naissance", LectureRC::Brut},
    {"etat_civil", LectureRC::Brut}, {"profession", LectureRC::Brut}, {"nationalite", LectureRC::Brut},
    {"telephone", LectureRC::Brut}, {"adresse", LectureRC::Brut}, {"email", LectureRC::Brut},
    {"categorie", LectureRC::Brut}, {"date_entree", LectureRC::Brut}, {"photo", LectureRC::Brut},
    {"piece_identite", LectureRC::Brut}, {"fichier_piece", LectureRC::Brut}, {"numero_piece", LectureRC::Brut},
    {"id_agent", LectureRC::Brut}, {"ville", LectureRC::Brut}, {"commune", LectureRC::Brut},
    {"zone", LectureRC::Brut}, {"province", LectureRC::Brut}, {"type_compte", LectureRC::Brut},
    {"credit_devise", LectureRC::Brut}, {"date_octroi_credit", LectureRC::Brut},
    {"date_limite_credit", LectureRC::Brut}, {"devise", LectureRC::Brut}, {"role", LectureRC::Brut},
    {"fichier_pc_ident", LectureRC::Brut}, {"signature_membre", LectureRC::Brut},
    {"fiche_membre", LectureRC::Brut}, {"exercice", LectureRC::Brut}, {"compte_fc", LectureRC::Brut},
    {"compte_usd", LectureRC::Brut}, {"type_membre", LectureRC::Brut}, {"sys", LectureRC::Brut}};
const QList<ColonneRC> kColonnesSoldesRC{
    {"idmemb", LectureRC::Entier}, {"id_produit", LectureRC::Entier}, {"idm", LectureRC::Texte},
    {"idsuc", LectureRC::Texte}, {"devise", LectureRC::Texte}, {"depot", LectureRC::Reel},
    {"retrait", LectureRC::Reel}, {"transfert", LectureRC::Reel}, {"montant_min", LectureRC::Reel},
    {"solde", LectureRC::Reel}, {"nbre_mois", LectureRC::Reel}, {"interet_cumule", LectureRC::Reel},
    {"delete_status", LectureRC::Statut}, {"id_agent", LectureRC::Entier},
    {"categorie", LectureRC::Brut}, {"type", LectureRC::Brut}, {"date_operation", LectureRC::Brut},
    {"compta", LectureRC::Brut}, {"compta_principal", LectureRC::Brut}, {"compta_secondaire", LectureRC::Brut},
    {"compta_indiv", LectureRC::Brut}, {"duree_interet", LectureRC::Brut}, {"type_epargne", LectureRC::Brut},
    {"role", LectureRC::Brut}, {"typo", LectureRC::Brut}, {"mode_interet", LectureRC::Brut},
    {"type_interet", LectureRC::Brut}, {"sys", LectureRC::Brut}};
// clang-format on

QString texteRC(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

QVariant brutRC(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d == double(qint64(d))) return qint64(d);
    return d;
  }
  if (v.isString()) return v.toString();
  if (v.isBool()) return v.toBool();
  return {};
}

std::optional<qint64> entierRC(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  bool ok = false;
  const qint64 n = texteRC(v).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

QVariant lireRC(const QJsonObject& o, const ColonneRC& c) {
  const QJsonValue v = o.value(QString::fromLatin1(c.nom));
  const bool absent = v.isUndefined() || v.isNull();
  switch (c.lecture) {
    case LectureRC::Texte:
      return texteRC(v);
    case LectureRC::Brut:
      return brutRC(v);
    case LectureRC::Entier: {
      const auto n = entierRC(v);
      return n ? QVariant(*n) : QVariant();
    }
    case LectureRC::Statut: {
      if (absent) return qint64(0);
      const auto n = entierRC(v);
      return n ? QVariant(*n) : QVariant();
    }
    case LectureRC::Reel:
    case LectureRC::ReelOuZero: {
      if (absent) return c.lecture == LectureRC::Reel ? QVariant() : QVariant(0.0);
      if (v.isDouble()) return v.toDouble();
      bool ok = false;
      const double d = texteRC(v).toDouble(&ok);
      if (!ok)
        throw ErreurMeruva(QStringLiteral("Valeur réelle illisible pour %1 : \"%2\"")
                               .arg(QString::fromLatin1(c.nom), texteRC(v)));
      return d;
    }
  }
  return {};
}

bool numeriqueRC(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

// Equal only when of the same kind: a text never equals a number.
bool egauxRC(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (numeriqueRC(a) || numeriqueRC(b))
    return numeriqueRC(a) && numeriqueRC(b) && a.toDouble() == b.toDouble();
  if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
    return a.typeId() == b.typeId() && a.toString() == b.toString();
  return a == b;
}

bool differeRC(const Row& valeurs, const Row& local) {
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
    if (!egauxRC(it.value(), local.value(it.key()))) return true;
  return false;
}

Row valeursRC(const QJsonObject& o, const QList<ColonneRC>& colonnes) {
  Row r;
  for (const ColonneRC& c : colonnes) r.insert(QString::fromLatin1(c.nom), lireRC(o, c));
  return r;
}

QJsonObject objetRC(const QJsonValue& v) {
  if (!v.isObject()) throw ErreurMeruva(QStringLiteral("Ligne de données invalide"));
  return v.toObject();
}

struct EtapeRC {
  const char* attente;
  const char* chemin;
  const char* aucun;
  const char* bilan;
  bool membres;
};
const EtapeRC kMembresRC{"Synchronisation des membres en cours...", "recuperer_membresCoopec.php",
                         "Aucun membre trouvé", "Membres synchronisés : ", true};
const EtapeRC kSoldesRC{"Synchronisation des soldes d'épargne en cours...",
                        "recuperer_soldes_epargneCoopec.php", "Aucun solde trouvé",
                        "Soldes synchronisés : ", false};

// A wait the user cannot dismiss.
class AttenteRC : public QDialog {
 public:
  AttenteRC(QWidget* parent, const QString& texte) : QDialog(parent) {
    setObjectName(QStringLiteral("attenteSynchronisation"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* l = disposition::ligne(this, {24, 20, 24, 20});
    l->addWidget(new Anneau(28, this));
    auto* t = new QLabel(texte, this);
    t->setObjectName(QStringLiteral("texteAttente"));
    l->addWidget(t, 1);
  }
  void reject() override {}
};

void messageRC(const QPointer<QWidget>& ecran, const QString& texte) {
  if (ecran) Avis::info(texte, 4000, ecran->window());
}

QCoro::Task<bool> etapeRC(const EtapeRC& e, QPointer<QWidget> ecran) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  QPointer<AttenteRC> attente =
      new AttenteRC(ecran ? ecran->window() : nullptr, QString::fromUtf8(e.attente));
  attente->setAttribute(Qt::WA_DeleteOnClose);
  attente->open();
  const auto fermer = [&attente] {
    if (attente) attente->done(0);
  };
  if (idm.isEmpty() || idsuc.isEmpty()) {
    Avis::toast(QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"));
    fermer();
    co_return false;
  }
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}};
  const QString chemin = QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.chemin);
  ReponseServeur r = co_await ApiHttp::post(chemin, champs, horloge::delaiMs(30000));
  bool ecrit = false;
  try {
    if (r.statutHttp == 0) {
      throw ErreurMeruva(r.echec == EchecServeur::DelaiDepasse
                             ? QStringLiteral("Délai d'attente de la requête dépassé")
                             : r.texteEchec());
    }
    if (r.statutHttp != 200) {
      messageRC(ecran, QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp));
      fermer();
      co_return false;
    }
    if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
    const QJsonValue data = r.json.value(QStringLiteral("data"));
    if (r.json.value(QStringLiteral("status")).toString() != QLatin1String("success") || data.isNull() ||
        data.isUndefined()) {
      const QString m = r.json.value(QStringLiteral("message")).toString();
      messageRC(ecran, m.isEmpty() ? QString::fromUtf8(e.aucun) : m);
      fermer();
      co_return false;
    }
    if (!data.isArray()) throw ErreurMeruva(QStringLiteral("Données invalides"));
    const QString table = e.membres ? QStringLiteral("membres") : QStringLiteral("solde_epargne");
    const Rows locaux = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND idsuc = ?%2")
            .arg(table, e.membres ? QString() : QStringLiteral(" AND iu IS NOT NULL")),
        {idm, idsuc});
    Lot lot = DatabaseService::instance().batch();
    const recevoirCoopec::Bilan b =
        e.membres ? recevoirCoopec::preparerMembres(data.toArray(), locaux, lot, idm, idsuc)
                  : recevoirCoopec::preparerSoldes(data.toArray(), locaux, lot, idm, idsuc);
    lot.commit();
    ecrit = true;
    if (e.membres) co_await recevoirCoopec::recevoirSoldesEpargne(ecran);
    messageRC(ecran, QString::fromUtf8(e.bilan) + QStringLiteral("%1 nouveaux, %2 modifiés, %3 inchangés")
                                                      .arg(b.nouveaux)
                                                      .arg(b.modifies)
                                                      .arg(b.inchanges));
  } catch (const std::exception& ex) {
    messageRC(ecran, QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(ex));
  }
  fermer();
  co_return ecrit;
}
}  // namespace

namespace recevoirCoopec {
Bilan preparerMembres(const QJsonArray& data, const Rows& locaux, Lot& lot, const QString& idmSession,
                      const QString& idsucSession) {
  QHash<QString, Row> index;
  for (const Row& l : locaux) index.insert(l.value(QStringLiteral("tmp")).toString(), l);
  Bilan b;
  for (const QJsonValue& v : data) {
    const QJsonObject o = objetRC(v);
    const QString id = texteRC(o.value(QStringLiteral("id")));
    const QString idm = texteRC(o.value(QStringLiteral("idm")));
    const QString idsuc = texteRC(o.value(QStringLiteral("idsuc")));
    if (id.isEmpty() || idm.isEmpty() || idsuc.isEmpty()) continue;
    // Another branch's row matches no local row and would be inserted again at every pull.
    if (idm != idmSession || idsuc != idsucSession) continue;
    Row valeurs = valeursRC(o, kColonnesMembresRC);
    const auto local = index.constFind(id);
    if (local == index.cend()) {
      valeurs.insert(QStringLiteral("tmp"), id);
      valeurs.insert(QStringLiteral("compte"), brutRC(o.value(QStringLiteral("compte"))));
      lot.insert(QStringLiteral("membres"), valeurs);
      ++b.nouveaux;
    } else if (differeRC(valeurs, *local)) {
      lot.update(QStringLiteral("membres"), valeurs, QStringLiteral("tmp = ? AND idm = ? AND idsuc = ?"),
                 {id, idm, idsuc});
      ++b.modifies;
    } else {
      ++b.inchanges;
    }
  }
  return b;
}

Bilan preparerSoldes(const QJsonArray& data, const Rows& locaux, Lot& lot, const QString& idmSession,
                     const QString& idsucSession) {
  QHash<QString, Row> index;
  for (const Row& l : locaux)
    index.insert(
        QStringList{l.value(QStringLiteral("iu")).toString(), l.value(QStringLiteral("idm")).toString(),
                    l.value(QStringLiteral("idsuc")).toString()}
            .join(QLatin1Char('|')),
        l);
  Bilan b;
  for (const QJsonValue& v : data) {
    const QJsonObject o = objetRC(v);
    const auto id = entierRC(o.value(QStringLiteral("id")));
    const QString idm = texteRC(o.value(QStringLiteral("idm")));
    const QString idsuc = texteRC(o.value(QStringLiteral("idsuc")));
    if (!id || !entierRC(o.value(QStringLiteral("idmemb"))) ||
        !entierRC(o.value(QStringLiteral("id_produit"))) || idm.isEmpty() || idsuc.isEmpty() ||
        texteRC(o.value(QStringLiteral("devise"))).isEmpty())
      continue;
    const QString iu = QString::number(*id);
    Row valeurs = valeursRC(o, kColonnesSoldesRC);
    const auto local = index.constFind(iu + QLatin1Char('|') + idm + QLatin1Char('|') + idsuc);
    const bool nouveau = local == index.cend();
    const bool change = !nouveau && differeRC(valeurs, *local);
    valeurs.insert(QStringLiteral("iu"), iu);
    if (nouveau) {
      lot.insert(QStringLiteral("solde_epargne"), valeurs);
      ++b.nouveaux;
    } else if (change) {
      lot.update(QStringLiteral("solde_epargne"), valeurs, QStringLiteral("iu = ? AND idm = ? AND idsuc = ?"),
                 {iu, idm, idsuc});
      ++b.modifies;
    } else {
      ++b.inchanges;
    }
  }
  return b;
}

QCoro::Task<bool> recevoirSoldesEpargne(QPointer<QWidget> ecran) {
  co_return co_await etapeRC(kSoldesRC, ecran);
}
QCoro::Task<bool> recevoirMembresEpargne(QPointer<QWidget> ecran) {
  co_return co_await etapeRC(kMembresRC, ecran);
}
}  // namespace recevoirCoopec
