/*
 * Reads and changes the firm's customers in one of two modes. ContexteClients::lire, called afresh
 * by each operation, tells whether to work online, where the server is asked directly, or on the
 * local base. Local changes are written first, and lancerEnvoi then uploads the row in the
 * background, so the screen does not wait for the network. The list is read on a worker thread,
 * which also attaches what each credit customer owes.
 */
#include "clients/clients_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clients/credit_service.h"
#include "clients/paires_champs.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "vente/ecriture_vente.h"
#include "vente/service_produit_en_attente.h"

const QString ClientsService::kCheminListe = QStringLiteral("/meruva/mob/api_get_clients.php");
const QString ClientsService::kCheminClients = QStringLiteral("/meruva/mob/api_clients.php");
const QString ClientsService::kCheminEnvoi = QStringLiteral("/meruva/mob/sync_clients.php");

// The list holds only these columns. filtrer and ouvert rely on client, tel, email,
// montant_restant and status_commande being among them; ligneComplete fetches the whole row when
// more is needed.
const QString ClientsService::kColonnesListe = QStringLiteral(
    "id, client, tel, email, adresse, iu, idm, id_suc, status, montant, montant_paye, montant_restant, "
    "status_commande, date_depot, date_retrait, description, nature_garantie, devise");

namespace clientsService {
namespace {
// A value that names nobody: it may be shared by any number of customers.
bool anonyme(const QString& v) { return v.isEmpty() || v == QLatin1String("inconnu"); }
// The creation rule applied to each typed value: only another live customer of the firm can hold it.
ClientsService::Modification modifierLocal(const ContexteClients& ctx, const QVariant& id, const QString& nom,
                                           const QString& tel, const QString& detail,
                                           const QString& adresse) {
  auto& db = DatabaseService::instance();
  ClientsService::Modification m;
  const Rows lues = db.rawQuery(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {id});
  if (lues.isEmpty()) {
    // Tells a customer that no longer exists apart from one whose values were refused.
    m.trouve = false;
    return m;
  }
  const Row avant = lues.first();
  Row changes;
  const QString iuAvant = enTexte::valeur(avant.value(QStringLiteral("iu")));
  // A row whose iu is empty or "inconnu" receives a key of its own at its first edit.
  if (anonyme(iuAvant)) changes[QStringLiteral("iu")] = ClientsService::nouvelIu();
  // The same rule as a creation: only another live customer of this firm can hold a value.
  const auto pris = [&](const char* colonne, const QString& valeur) {
    // The column name is joined into the SQL text, so it must come from the literals of the table
    // below; only the value is bound.
    const QString col = QString::fromLatin1(colonne);
    // An anonymous or unchanged value skips the search, so saving a form untouched raises no
    // refusal.
    if (anonyme(valeur) || valeur == enTexte::valeur(avant.value(col))) return false;
    return !db.rawQuery(QStringLiteral("SELECT 1 FROM clients WHERE ") + col +
                            QStringLiteral(" = ? AND idm = ? AND status = '0' AND id <> ? LIMIT 1"),
                        {valeur, ctx.idm, id})
                .isEmpty();
  };
  const struct {
    const char* colonne;
    QString valeur;
    QString libelle;
  } champs[] = {{"client", nom, QStringLiteral("nom")},
                {"tel", tel, QStringLiteral("téléphone")},
                {"email", detail, QStringLiteral("détail")}};
  // Each field is judged alone: if the phone belongs to another customer, "téléphone" is reported
  // and the new name is still saved.
  for (const auto& c : champs) {
    if (pris(c.colonne, c.valeur))
      m.refuses << c.libelle;
    else
      changes[QString::fromLatin1(c.colonne)] = c.valeur;
  }
  // An empty address leaves the stored one untouched, and an address is not compared with those of
  // other customers.
  if (!adresse.isEmpty()) changes[QStringLiteral("adresse")] = adresse;
  // Reached when all three values were refused, no address was typed and the iu was already good.
  // appliquee stays false, so modifier launches no upload.
  if (changes.isEmpty()) return m;
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  db.update(QStringLiteral("clients"), changes, QStringLiteral("id = ?"), {id});
  m.appliquee = true;
  return m;
}
}  // namespace
}  // namespace clientsService

ContexteClients ContexteClients::lire() {
  const auto& p = PreferencesStore::instance();
  ContexteClients c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = p.texte(QStringLiteral("idsuc"));
  c.role = p.texte(QStringLiteral("role"));
  // Only the exact text "oui" turns the online mode on; an absent preference means local.
  c.enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  return c;
}

QString ClientsService::nouvelIu() {
  return QStringLiteral("C") + horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu();
}

// The server's writing of an amount.
QString ClientsService::decimal(double v) {
  // Trailing zeros go but one decimal stays: 1500 becomes "1500.0", 12.5 becomes "12.5" and 0.25
  // stays "0.25". Digits past the sixth decimal are rounded away.
  QString t = QString::number(v, 'f', 6);
  while (t.endsWith(QLatin1Char('0')) && !t.endsWith(QStringLiteral(".0"))) t.chop(1);
  return t;
}

// A value that cannot be read as a number counts as 0, so callers can calculate without testing
// it.
double ClientsService::montant(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

Row ClientsService::ligneComplete(const Row& r) {
  const QVariant id = r.value(QStringLiteral("id"));
  // Online rows come from the server and a row without an id cannot be found again, so both are
  // returned as they are. A failed or empty read also falls back to the row given.
  if (ContexteClients::lire().enLigne || id.isNull()) return r;
  try {
    const Rows lues =
        DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {id});
    if (!lues.isEmpty()) return lues.first();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Relecture du client impossible: ") + texteErreur(e);
  }
  return r;
}

bool ClientsService::ouvert(const Row& r) {
  // Either sign is enough: a customer with nothing left to pay is still open while status_commande
  // says "encours". The remainder is compared in centimes rather than as a raw double.
  return montants::centimes(montant(r.value(QStringLiteral("montant_restant")))) > 0 ||
         enTexte::valeur(r.value(QStringLiteral("status_commande"))) == QLatin1String("encours");
}

Rows ClientsService::filtrer(const Rows& rows, const QString& texte) {
  // Both sides are put in lower case, so "DUP" finds "Dupont". The text may stand anywhere in the
  // name, the phone or the email.
  const QString q = texte.toLower();
  if (q.isEmpty()) return rows;
  Rows r;
  for (const Row& l : rows) {
    if (enTexte::valeur(l.value(QStringLiteral("client"))).toLower().contains(q) ||
        enTexte::valeur(l.value(QStringLiteral("tel"))).toLower().contains(q) ||
        enTexte::valeur(l.value(QStringLiteral("email"))).toLower().contains(q))
      r << l;
  }
  return r;
}

QCoro::Task<QJsonObject> ClientsService::post(QString chemin, ChampsFormulaire champs) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(chemin, champs, horloge::delaiMs(kDelaiMs));
  r.lireJson();
  r.leverSiEchec();
  // An answer that arrived can still be a refusal. It becomes an exception carrying the server's
  // own words when it gave some, so callers receive only accepted answers.
  if (!serveur::status(r.json)) {
    const QString m = serveur::message(r.json);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Le serveur a refusé l'opération.") : m);
  }
  co_return r.json;
}

namespace clientsService {
namespace {
// A firm's thousands of customers are read on a worker: the screen keeps its frames meanwhile.
QCoro::Task<Rows> clientsSurLecteur(const ContexteClients& ctx, std::function<void(Rows)> premiers, int n) {
  // One worker is kept for the life of the program and shared by all the loads.
  static TravailleurBase lecteur;
  // Read before the job is handed over and captured by value along with ctx, so the worker does
  // not depend on the caller's references.
  const ContexteCredit credit = ContexteCredit::lire();
  return lecteur.executer([ctx, credit, premiers = std::move(premiers), n](ConnexionSqlite& c) {
    QString sql = QStringLiteral("SELECT ") + ClientsService::kColonnesListe +
                  QStringLiteral(" FROM clients WHERE idm = ? AND status = '0'");
    QVariantList args{ctx.idm};
    // An administrator sees the customers of every branch; the others see their own branch only.
    if (!ctx.admin()) {
      sql += QStringLiteral(" AND id_suc = ?");
      args << ctx.idSuc;
    }
    // The same scan stopped early: its rows are the first ones of the whole read below.
    if (premiers && n > 0)
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [premiers, debut = c.rawQuery(sql + QStringLiteral(" LIMIT ") + QString::number(n), args)] {
            // The rows were read on the worker when the capture was built; the queued call only
            // delivers them, on the application's thread. These first rows do not carry the kDu
            // value yet, which is added to the full list below.
            premiers(debut);
          },
          Qt::QueuedConnection);
    Rows rows = c.rawQuery(sql, args);
    // An open card shows what its sales still owe, and a client with credit sales what may be owed back
    // to him once lines were taken back: read here with the rest, every credit customer at once.
    const QHash<QString, Rows> resumes = CreditService::resumesDesClientsACredit(c, credit);
    for (Row& r : rows) {
      const auto it = resumes.constFind(enTexte::champ(r, "client"));
      // Summaries are matched by customer name. An open customer without credit sales is
      // calculated with an empty list, and a closed one without any gets no kDu entry, so readers
      // must allow for its absence.
      if (it != resumes.cend() || ClientsService::ouvert(r))
        r.insert(QString::fromLatin1(ClientsService::kDu),
                 CreditService::enVariant(
                     CreditService::duClient(credit, r, it != resumes.cend() ? *it : Rows{})));
    }
    return rows;
  });
}
}  // namespace
}  // namespace clientsService

QCoro::Task<Rows> ClientsService::charger(std::function<void(Rows)> premiers, int n) {
  const ContexteClients ctx = ContexteClients::lire();
  if (ctx.enLigne) {
    // An administrator sends an empty id_suc, just as the local read leaves out its branch
    // condition. In this mode premiers and n are not used: the list comes in one piece.
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("action"), QStringLiteral("get_clients"), QStringLiteral("idm"), ctx.idm,
         QStringLiteral("id_suc"), ctx.admin() ? QString() : ctx.idSuc, QStringLiteral("role"), ctx.role});
    const QJsonObject r = co_await post(kCheminListe, champs);
    Rows rows;
    for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray()) rows << v.toObject().toVariantMap();
    co_return rows;
  }
  // The base is awaited here before the worker is asked to read it.
  co_await DatabaseService::instance().database();
  co_return co_await clientsService::clientsSurLecteur(ctx, std::move(premiers), n);
}

QCoro::Task<ClientsService::Ajout> ClientsService::ajouter(Saisie s) {
  const ContexteClients ctx = ContexteClients::lire();
  const QString nom = s.nom.trimmed();
  const QString iu = nouvelIu();
  if (ctx.enLigne) {
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("action"), QStringLiteral("add_client"), QStringLiteral("idm"), ctx.idm,
         QStringLiteral("id_suc"), ctx.idSuc, QStringLiteral("client"), nom, QStringLiteral("tel"),
         s.tel.trimmed(), QStringLiteral("email"), s.detail.trimmed(), QStringLiteral("adresse"),
         s.adresse.trimmed(), QStringLiteral("iu"), iu});
    // iu is named apart because it is drawn anew at each call, whereas the other fields repeat
    // when the same form is sent again.
    const QString empreinte =
        operationUnique::empreinte(kCheminClients, champs, QStringList(QStringLiteral("iu")));
    co_await operationUnique::ecrireSansCle(kCheminClients, champs, empreinte, kDelaiMs);
    co_return Ajout::Ajoute;
  }
  auto& db = DatabaseService::instance();
  co_await db.database();
  // The name must be free in the whole firm, not just in this branch. Deleted customers have
  // another status, so their names can be used again.
  if (!db.rawQuery(
             QStringLiteral("SELECT 1 FROM clients WHERE client = ? AND idm = ? AND status = '0' LIMIT 1"),
             {nom, ctx.idm})
           .isEmpty())
    co_return Ajout::NomPris;
  db.transaction([&](Executor& tx) {
    ecritureVente::inscrireClient(
        tx, nom, ctx.idm, ctx.idSuc, iu,
        {{"tel", s.tel.trimmed()}, {"email", s.detail.trimmed()}, {"adresse", s.adresse.trimmed()}},
        Conflit::Aucun);
  });
  co_await serviceProduitEnAttente().fonctionVerification(nom);
  // The new row's id is not known here, so the upload finds it by the iu drawn above.
  lancerEnvoi(QVariant(), iu);
  co_return Ajout::Ajoute;
}

QCoro::Task<ClientsService::Modification> ClientsService::modifier(QVariant id, Saisie s) {
  const ContexteClients ctx = ContexteClients::lire();
  Modification m;
  const QString nom = s.nom.trimmed(), tel = s.tel.trimmed(), detail = s.detail.trimmed(),
                adresse = s.adresse.trimmed();
  if (ctx.enLigne) {
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("action"), QStringLiteral("update_client"), QStringLiteral("idm"), ctx.idm,
         QStringLiteral("id_suc"), ctx.idSuc, QStringLiteral("id"), enTexte::valeur(id),
         QStringLiteral("client"), nom, QStringLiteral("tel"), tel, QStringLiteral("email"), detail,
         QStringLiteral("adresse"), adresse, QStringLiteral("iu"), nouvelIu()});
    const QJsonObject r = co_await post(kCheminClients, champs);
    // Warnings do not undo the change: the server accepted it, so appliquee is set whatever they
    // say.
    for (const QJsonValue& v : r.value(QStringLiteral("warnings")).toArray())
      if (!serveur::texte(v).isEmpty()) m.avertissements << serveur::texte(v);
    m.appliquee = true;
    co_return m;
  }
  co_await DatabaseService::instance().database();
  m = clientsService::modifierLocal(ctx, id, nom, tel, detail, adresse);
  if (m.appliquee) lancerEnvoi(id, QString());
  co_return m;
}

QCoro::Task<> ClientsService::supprimer(QVariant id) {
  const ContexteClients ctx = ContexteClients::lire();
  if (ctx.enLigne) {
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("action"), QStringLiteral("delete_client"), QStringLiteral("idm"), ctx.idm,
         QStringLiteral("id_suc"), ctx.idSuc, QStringLiteral("id"), enTexte::valeur(id)});
    co_await post(kCheminClients, champs);
    co_return;
  }
  auto& db = DatabaseService::instance();
  co_await db.database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  // The row is marked, not removed: status "1" hides it from the reads that ask for "0", while
  // etat "no" keeps it to be sent. envoyerLigne does not filter on status, so the deletion itself
  // can be uploaded.
  db.update(QStringLiteral("clients"),
            pairesChamps::rangee({QStringLiteral("status"), QStringLiteral("1"), QStringLiteral("etat"),
                                  QStringLiteral("no")}),
            QStringLiteral("id = ?"), {id});
  lancerEnvoi(id, QString());
}

QCoro::Task<> ClientsService::ajuster(Row ligne, double dette) {
  const ContexteClients ctx = ContexteClients::lire();
  const double paye = montant(ligne.value(QStringLiteral("montant_paye")));
  const QString etat = montants::centimes(dette) > 0 ? QStringLiteral("encours") : QStringLiteral("clos");
  if (ctx.enLigne) {
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("action"), QStringLiteral("adjust_client"), QStringLiteral("idm"), ctx.idm,
         QStringLiteral("id_suc"), ctx.idSuc, QStringLiteral("id"),
         enTexte::valeur(ligne.value(QStringLiteral("id"))), QStringLiteral("montant"), decimal(dette),
         QStringLiteral("montant_paye"), decimal(paye), QStringLiteral("montant_restant"), decimal(dette)});
    co_await post(kCheminClients, champs);
    co_return;
  }
  auto& db = DatabaseService::instance();
  co_await db.database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  // dette is the new amount left to pay, and the total is rebuilt from it. With 70 already paid, a
  // debt of 30 stores montant 100, montant_restant 30 and "encours"; a debt of 0 stores 70, 0 and
  // "clos".
  db.update(QStringLiteral("clients"),
            pairesChamps::rangee({QStringLiteral("montant"), dette + paye, QStringLiteral("montant_restant"),
                                  dette, QStringLiteral("status_commande"), etat, QStringLiteral("etat"),
                                  QStringLiteral("no")}),
            QStringLiteral("id = ?"), {ligne.value(QStringLiteral("id"))});
  lancerEnvoi(QVariant(), enTexte::valeur(ligne.value(QStringLiteral("iu"))));
}

void ClientsService::lancerEnvoi(QVariant id, QString iu) {
  // Nothing awaits this task, so the local change is complete for the caller whether the upload
  // succeeds or not.
  lancerTache(envoyerLigne(std::move(id), std::move(iu)), QStringLiteral("Envoi d'un client"));
}

QCoro::Task<> ClientsService::envoyerLigne(QVariant id, QString iu) {
  const ContexteClients ctx = ContexteClients::lire();
  Rows lues;
  try {
    auto& db = DatabaseService::instance();
    co_await db.database();
    // The id wins when there is one. Otherwise the iu is searched within the firm and branch, and
    // with neither there is nothing to send.
    if (id.isValid() && !id.isNull()) {
      lues = db.rawQuery(QStringLiteral("SELECT * FROM clients WHERE id = ? LIMIT 1"), {id});
    } else {
      if (iu.isEmpty()) co_return;
      lues =
          db.rawQuery(QStringLiteral("SELECT * FROM clients WHERE iu = ? AND idm = ? AND id_suc = ? LIMIT 1"),
                      {iu, ctx.idm, ctx.idSuc});
    }
  } catch (const std::exception& e) {
    // The failure is only logged, because the change is already in the local base.
    qWarning().noquote() << QStringLiteral("Envoi du client non fait: ") + texteErreur(e);
    co_return;
  }
  if (lues.isEmpty()) co_return;
  // The row has just been read again, so it leaves with its present values, wrapped in an array of
  // one.
  const QByteArray json =
      QJsonDocument(QJsonArray{QJsonObject::fromVariantMap(lues.first())}).toJson(QJsonDocument::Compact);
  const ChampsFormulaire champs =
      pairesChamps::champs({QStringLiteral("clients"), QString::fromUtf8(json), QStringLiteral("idm"),
                            ctx.idm, QStringLiteral("id_suc"), ctx.idSuc});
  // The answer does not matter: the row stays "no" until the synchronisation engine sends it.
  co_await ServeurClient::instance().postFormulaire(kCheminEnvoi, champs, horloge::delaiMs(kDelaiEnvoiMs));
}
