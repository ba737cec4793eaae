/*
 * Pulls a branch's members and savings balances from the server and merges them into the local
 * tables. etape() runs one pull of either kind: it posts the branch's ids, checks the answer,
 * reads the local rows, then calls preparerMembres() or preparerSoldes() inside one transaction.
 * Those two turn JSON objects into Rows by way of the column tables, leave out what equals the
 * local row and pass the rest to FusionRecue. A members pull starts a balances pull once its own
 * transaction is over. The result is true when the pull's own transaction went through, even if a
 * later step fails.
 */
#include "secteurs/banque_coop/recevoir_membres_coopec.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/membres_banque_coop.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/disposition.h"

namespace recevoirMembresCoopec {
namespace {
// The modes differ in what a missing or unreadable value becomes. Missing: Texte gives the empty
// text, Statut 0, ReelOuZero 0.0, the others NULL. Unreadable: Entier and Statut give NULL, Reel
// and ReelOuZero throw.
enum class Lecture { Texte, Brut, Entier, Reel, ReelOuZero, Statut };
// `nom` is both the key in the server's object and the local column, so the two must be spelled
// alike.
struct Colonne {
  const char* nom;
  Lecture lecture;
};

// clang-format off
const QList<Colonne> kColonnesMembres{
    {"idm", Lecture::Texte}, {"idsuc", Lecture::Texte}, {"nbre_parts", Lecture::Entier},
    {"paye", Lecture::Reel}, {"credit_accorde", Lecture::Reel}, {"taux_interet", Lecture::Reel},
    {"montant", Lecture::ReelOuZero}, {"delete_status", Lecture::Statut},
    {"nom", Lecture::Brut}, {"postnom", Lecture::Brut}, {"prenom", Lecture::Brut},
    {"civilite", Lecture::Brut}, {"lieu_naissance", Lecture::Brut}, {"date_naissance", Lecture::Brut},
    {"etat_civil", Lecture::Brut}, {"profession", Lecture::Brut}, {"nationalite", Lecture::Brut},
    {"telephone", Lecture::Brut}, {"adresse", Lecture::Brut}, {"email", Lecture::Brut},
    {"categorie", Lecture::Brut}, {"date_entree", Lecture::Brut}, {"photo", Lecture::Brut},
    {"piece_identite", Lecture::Brut}, {"fichier_piece", Lecture::Brut}, {"numero_piece", Lecture::Brut},
    {"id_agent", Lecture::Brut}, {"ville", Lecture::Brut}, {"commune", Lecture::Brut},
    {"zone", Lecture::Brut}, {"province", Lecture::Brut}, {"type_compte", Lecture::Brut},
    {"credit_devise", Lecture::Brut}, {"date_octroi_credit", Lecture::Brut},
    {"date_limite_credit", Lecture::Brut}, {"devise", Lecture::Brut}, {"role", Lecture::Brut},
    {"fichier_pc_ident", Lecture::Brut}, {"signature_membre", Lecture::Brut},
    {"fiche_membre", Lecture::Brut}, {"exercice", Lecture::Brut}, {"compte_fc", Lecture::Brut},
    {"compte_usd", Lecture::Brut}, {"type_membre", Lecture::Brut}, {"sys", Lecture::Brut}};
// The server's "id" is not listed: preparerSoldes() makes the key `iu` from it.
const QList<Colonne> kColonnesSoldes{
    {"idmemb", Lecture::Entier}, {"id_produit", Lecture::Entier}, {"idm", Lecture::Texte},
    {"idsuc", Lecture::Texte}, {"devise", Lecture::Texte}, {"depot", Lecture::Reel},
    {"retrait", Lecture::Reel}, {"transfert", Lecture::Reel}, {"montant_min", Lecture::Reel},
    {"solde", Lecture::Reel}, {"nbre_mois", Lecture::Reel}, {"interet_cumule", Lecture::Reel},
    {"delete_status", Lecture::Statut}, {"id_agent", Lecture::Entier},
    {"categorie", Lecture::Brut}, {"type", Lecture::Brut}, {"date_operation", Lecture::Brut},
    {"compta", Lecture::Brut}, {"compta_principal", Lecture::Brut}, {"compta_secondaire", Lecture::Brut},
    {"compta_indiv", Lecture::Brut}, {"duree_interet", Lecture::Brut}, {"type_epargne", Lecture::Brut},
    {"role", Lecture::Brut}, {"typo", Lecture::Brut}, {"mode_interet", Lecture::Brut},
    {"type_interet", Lecture::Brut}, {"sys", Lecture::Brut}};
// clang-format on

QString texte(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  // 17 digits are enough to bring a double back unchanged. 42 gives "42", which entier() can read,
  // while 0.1 gives "0.10000000000000001".
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

// Keeps the JSON kind: the text "12" stays a text and is not turned into a number. Null, arrays
// and objects give NULL.
QVariant brut(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    // JSON does not tell 3 from 3.0, so a whole number is stored as an integer and 2.5 stays a
    // double.
    if (d == double(qint64(d))) return qint64(d);
    return d;
  }
  if (v.isString()) return v.toString();
  if (v.isBool()) return v.toBool();
  return {};
}

// Goes through the text form so that 12 and "12" both give 12. 12.5, true and the empty text do
// not read as integers and give nothing.
std::optional<qint64> entier(const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return std::nullopt;
  bool ok = false;
  const qint64 n = recevoirMembresCoopec::texte(v).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

QVariant lire(const QJsonObject& o, const Colonne& c) {
  const QJsonValue v = o.value(QString::fromLatin1(c.nom));
  const bool absent = v.isUndefined() || v.isNull();
  switch (c.lecture) {
    case Lecture::Texte:
      return recevoirMembresCoopec::texte(v);
    case Lecture::Brut:
      return brut(v);
    case Lecture::Entier: {
      const auto n = recevoirMembresCoopec::entier(v);
      return n ? QVariant(*n) : QVariant();
    }
    case Lecture::Statut: {
      // A row without a status counts as live, 0 being the value of a row that is not deleted.
      if (absent) return qint64(0);
      const auto n = recevoirMembresCoopec::entier(v);
      return n ? QVariant(*n) : QVariant();
    }
    case Lecture::Reel:
    case Lecture::ReelOuZero: {
      if (absent) return c.lecture == Lecture::Reel ? QVariant() : QVariant(0.0);
      const std::optional<double> d = lecteurNombre::valeur(v);
      // The exception leaves the transaction's callback, so one unreadable number fails the whole
      // pull rather than being stored as 0.
      if (!d)
        throw ErreurMeruva(QStringLiteral("Valeur réelle illisible pour %1 : \"%2\"")
                               .arg(QString::fromLatin1(c.nom), recevoirMembresCoopec::texte(v)));
      return *d;
    }
  }
  return {};
}

// Booleans are left out on purpose of the comparison in egaux(): true and the number 1 count as
// different.
bool numerique(const QVariant& v) {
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
bool egaux(const QVariant& a, const QVariant& b) {
  // NULL equals only NULL, so a local NULL against a received 0 is a change to write.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  // Integers and doubles are compared by value, since the same amount may be held as 5 on one side
  // and 5.0 on the other; the text "5" still differs from 5.
  if (numerique(a) || numerique(b)) return numerique(a) && numerique(b) && a.toDouble() == b.toDouble();
  if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
    return a.typeId() == b.typeId() && a.toString() == b.toString();
  return a == b;
}

// Looks only at the columns received. A column found only in the local row does not count, and one
// missing locally reads as NULL.
bool differe(const Row& valeurs, const Row& local) {
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
    if (!egaux(it.value(), local.value(it.key()))) return true;
  return false;
}

// Every listed column gets an entry, even when the object lacks the key; its mode then decides the
// value.
Row valeurs(const QJsonObject& o, const QList<Colonne>& colonnes) {
  Row r;
  for (const Colonne& c : colonnes) r.insert(QString::fromLatin1(c.nom), recevoirMembresCoopec::lire(o, c));
  return r;
}

// An element that is no object stops the pull, unlike an object with missing ids, which the
// callers skip.
QJsonObject objet(const QJsonValue& v) {
  if (!v.isObject()) throw ErreurMeruva(QStringLiteral("Ligne de données invalide"));
  return v.toObject();
}

// What changes from one pull to the other. `membres` selects the table, the key column and the
// merging function, and whether the balances are pulled next.
struct Etape {
  const char* attente;
  const char* chemin;
  const char* aucun;
  const char* bilan;
  bool membres;
};
const Etape kMembres{"Synchronisation des membres en cours...", "recuperer_membresCoopec.php",
                     "Aucun membre trouvé", "Membres synchronisés : ", true};
const Etape kSoldes{"Synchronisation des soldes d'épargne en cours...", "recuperer_soldes_epargneCoopec.php",
                    "Aucun solde trouvé", "Soldes synchronisés : ", false};

// A wait the user cannot dismiss.
class Attente : public QDialog {
 public:
  Attente(QWidget* parent, const QString& texte) : QDialog(parent) {
    setObjectName(QStringLiteral("attenteSynchronisation"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* l = disposition::ligne(this, {24, 20, 24, 20});
    l->addWidget(new Anneau(28, this));
    auto* t = new QLabel(texte, this);
    t->setObjectName(QStringLiteral("texteAttente"));
    l->addWidget(t, 1);
  }
  // QDialog calls reject() for Escape and for a close request, so the empty body keeps the wait
  // open. etape() closes it with done(), which does not pass through here.
  void reject() override {}
};

void message(const QPointer<QWidget>& ecran, const QString& texte) {
  if (ecran) Avis::info(texte, 4000, ecran->window());
}

// Each way out after the dialog opens has to call fermer(), or the modal wait would go on blocking
// the window.
QCoro::Task<bool> etape(const Etape& e, QPointer<QWidget> ecran) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  // A QPointer, because the parent window can destroy the dialog during the network wait; fermer()
  // then does nothing.
  QPointer<Attente> attente = new Attente(ecran ? ecran->window() : nullptr, QString::fromUtf8(e.attente));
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
  // The request names the branch "id_suc", while the answer and the local tables use "idsuc".
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}};
  const QString chemin = QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.chemin);
  // Taken before the request leaves, so that acknowledgements arriving while the answer is on its
  // way can be told from earlier ones by the merge.
  const quint64 depuis = pull::sequenceAcquittements();
  ReponseServeur r = co_await ApiHttp::post(chemin, champs, horloge::delaiMs(30000));
  // Lives outside the try block: an exception after the transaction still returns true, as the
  // rows are written.
  bool ecrit = false;
  try {
    // Status 0 means no HTTP answer at all; a timeout gets its own text, other failures the one of
    // the response.
    if (r.statutHttp == 0) {
      throw ErreurMeruva(r.echec == EchecServeur::DelaiDepasse
                             ? QStringLiteral("Délai d'attente de la requête dépassé")
                             : r.texteEchec());
    }
    if (r.statutHttp != 200) {
      recevoirMembresCoopec::message(ecran, QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp));
      fermer();
      co_return false;
    }
    if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
    const QJsonValue data = r.json.value(QStringLiteral("data"));
    // Shows the server's own message if there is one, else the step's "none found" text. An empty
    // array is not caught here: it goes on and reports zero rows.
    if (r.json.value(QStringLiteral("status")).toString() != QLatin1String("success") || data.isNull() ||
        data.isUndefined()) {
      const QString m = r.json.value(QStringLiteral("message")).toString();
      recevoirMembresCoopec::message(ecran, m.isEmpty() ? QString::fromUtf8(e.aucun) : m);
      fermer();
      co_return false;
    }
    if (!data.isArray()) throw ErreurMeruva(QStringLiteral("Données invalides"));
    const QString table = e.membres ? QStringLiteral("membres") : QStringLiteral("solde_epargne");
    // Read once for the whole pull and indexed by the callee, instead of one query per object.
    // Balances without `iu` are left out, having no server key to match.
    const Rows locaux = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND idsuc = ?%2")
            .arg(table, e.membres ? QString() : QStringLiteral(" AND iu IS NOT NULL")),
        {idm, idsuc});
    const recevoirCoopec::Bilan b = DatabaseService::instance().transaction([&](Executor& ex) {
      // The order of the key columns must match the lists given to ecrire(): the server's id, then
      // idm, then idsuc. Members keep that id in `tmp`, balances in `iu`.
      FusionRecue fusion(ex, table,
                         {e.membres ? QStringLiteral("tmp") : QStringLiteral("iu"), QStringLiteral("idm"),
                          QStringLiteral("idsuc")},
                         depuis);
      return e.membres ? recevoirCoopec::preparerMembres(data.toArray(), locaux, fusion, idm, idsuc)
                       : recevoirCoopec::preparerSoldes(data.toArray(), locaux, fusion, idm, idsuc);
    });
    ecrit = true;
    // Runs after the members are written, with its own wait, transaction and messages. Its result
    // is ignored, so failed balances do not change the members' summary.
    if (e.membres) co_await recevoirCoopec::recevoirSoldesEpargne(ecran);
    QString bilan = QString::fromUtf8(e.bilan) + QStringLiteral("%1 nouveaux, %2 modifiés, %3 inchangés")
                                                     .arg(b.nouveaux)
                                                     .arg(b.modifies)
                                                     .arg(b.inchanges);
    bilan += fusionRecue::texteGardees(b.gardes);
    recevoirMembresCoopec::message(ecran, bilan);
  } catch (const std::exception& ex) {
    recevoirMembresCoopec::message(ecran,
                                   QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(ex));
  }
  fermer();
  co_return ecrit;
}
}  // namespace
}  // namespace recevoirMembresCoopec

namespace recevoirCoopec {
// Handles only rows that went through FusionRecue; `inchanges` is counted by the callers, which
// never pass those rows on.
void Bilan::compter(FusionRecue::Issue issue) { fusionRecue::compter(issue, nouveaux, modifies, gardes); }

Bilan preparerMembres(const QJsonArray& data, const Rows& locaux, FusionRecue& fusion,
                      const QString& idmSession, const QString& idsucSession) {
  QHash<QString, Row> index;
  // Local rows without `tmp` fall under the empty key, which no object can reach because an empty
  // id is skipped below.
  for (const Row& l : locaux) index.insert(l.value(QStringLiteral("tmp")).toString(), l);
  Bilan b;
  for (const QJsonValue& v : data) {
    const QJsonObject o = recevoirMembresCoopec::objet(v);
    const QString id = recevoirMembresCoopec::texte(o.value(QStringLiteral("id")));
    const QString idm = recevoirMembresCoopec::texte(o.value(QStringLiteral("idm")));
    const QString idsuc = recevoirMembresCoopec::texte(o.value(QStringLiteral("idsuc")));
    if (id.isEmpty() || idm.isEmpty() || idsuc.isEmpty()) continue;
    // Another branch's row matches no local row and would be inserted again at every pull.
    if (idm != idmSession || idsuc != idsucSession) continue;
    Row valeurs = recevoirMembresCoopec::valeurs(o, recevoirMembresCoopec::kColonnesMembres);
    const auto local = index.constFind(id);
    if (local != index.cend() && !recevoirMembresCoopec::differe(valeurs, *local)) {
      ++b.inchanges;
      continue;
    }
    // `iu` and `compte` are given apart from `valeurs`, so the comparison above does not take them
    // into account.
    b.compter(fusion.ecrire(
        {id, idm, idsuc}, valeurs,
        {{QStringLiteral("iu"), membresBanqueCoop::cle(idm, id)},
         {QStringLiteral("compte"), recevoirMembresCoopec::brut(o.value(QStringLiteral("compte")))}}));
  }
  return b;
}

// Same course as preparerMembres(), with a key made of three parts and stricter conditions on the
// object.
Bilan preparerSoldes(const QJsonArray& data, const Rows& locaux, FusionRecue& fusion,
                     const QString& idmSession, const QString& idsucSession) {
  QHash<QString, Row> index;
  for (const Row& l : locaux)
    index.insert(
        QStringList{l.value(QStringLiteral("iu")).toString(), l.value(QStringLiteral("idm")).toString(),
                    l.value(QStringLiteral("idsuc")).toString()}
            .join(QLatin1Char('|')),
        l);
  Bilan b;
  for (const QJsonValue& v : data) {
    const QJsonObject o = recevoirMembresCoopec::objet(v);
    const auto id = recevoirMembresCoopec::entier(o.value(QStringLiteral("id")));
    const QString idm = recevoirMembresCoopec::texte(o.value(QStringLiteral("idm")));
    const QString idsuc = recevoirMembresCoopec::texte(o.value(QStringLiteral("idsuc")));
    // The ids must read as integers and the currency must not be empty, otherwise the object is
    // passed over without being counted. An id of 0 is accepted, since only an unreadable one is
    // empty.
    if (!id || !recevoirMembresCoopec::entier(o.value(QStringLiteral("idmemb"))) ||
        !recevoirMembresCoopec::entier(o.value(QStringLiteral("id_produit"))) || idm.isEmpty() ||
        idsuc.isEmpty() || recevoirMembresCoopec::texte(o.value(QStringLiteral("devise"))).isEmpty())
      continue;
    // Rebuilt from the integer, so 12 and "12" lead to the same key and "007" becomes "7".
    const QString iu = QString::number(*id);
    Row valeurs = recevoirMembresCoopec::valeurs(o, recevoirMembresCoopec::kColonnesSoldes);
    // Joined in the same order and with the same separator as the index, for instance "12|A|B"; a
    // change on one side alone would make every balance look new.
    const auto local = index.constFind(iu + QLatin1Char('|') + idm + QLatin1Char('|') + idsuc);
    if (local != index.cend() && !recevoirMembresCoopec::differe(valeurs, *local)) {
      ++b.inchanges;
      continue;
    }
    b.compter(fusion.ecrire({iu, idm, idsuc}, valeurs));
  }
  return b;
}

// `ecran` is passed by value so that the coroutine's frame keeps its own copy across the waits.
QCoro::Task<bool> recevoirSoldesEpargne(QPointer<QWidget> ecran) {
  co_return co_await recevoirMembresCoopec::etape(recevoirMembresCoopec::kSoldes, ecran);
}
QCoro::Task<bool> recevoirMembresEpargne(QPointer<QWidget> ecran) {
  co_return co_await recevoirMembresCoopec::etape(recevoirMembresCoopec::kMembres, ecran);
}
}  // namespace recevoirCoopec
