#include "vente/ventes_client_service.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUrl>
#include <optional>

#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "vente/ecriture_vente.h"
#include "vente/ligne_vente.h"

namespace {
using nombresVente::toDouble;

int& delaiClient() {
  static int ms = reseauLocalClient::kDelaiDefautMs;
  return ms;
}

// The whole row: a refused write puts it back as it was.
Rows ligneOuverteClient(Executor& tx, qint64 idProduit, const VentesClientService::Contexte& c) {
  return tx.rawQuery(QStringLiteral("SELECT * FROM ventes WHERE id_produit = ? AND status = ? "
                                    "AND idm = ? AND id_suc = ? AND facture = ? LIMIT 1"),
                     {QString::number(idProduit), LigneVente::kPanier, c.idm, c.idSuc, c.facture});
}

Row baseLigneClient(const VentesClientService::Contexte& c, const Row& produit, qint64 idProduit) {
  Row l = LigneVente::baseLigne(c, produit.value(QStringLiteral("produit")), idProduit);
  for (const char* cle : {"id_categorie", "barcode", "nature", "devise"})
    l.insert(QLatin1String(cle), produit.value(QLatin1String(cle)));
  l.insert(QStringLiteral("qte_par_gros"), lecteurNombre::champ(produit, "qte_par_gros"));
  l.insert(QStringLiteral("pv_gros"), produit.value(QStringLiteral("pv")));
  return l;
}

VentesClientService::LigneEcrite ecrireLigneClient(Executor& tx, const Rows& existante, Row ligne,
                                                   const Row& maj) {
  if (existante.isEmpty()) {
    ecritureVente::ajouterLignePanier(
        tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), ligne), Conflit::Replace);
    return {ligne.value(QStringLiteral("iu")).toString(), toDouble(ligne.value(QStringLiteral("qte")))};
  }
  ecritureVente::changerLignesPanier(tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), maj),
                                     QStringLiteral("id = ?"),
                                     {existante.first().value(QStringLiteral("id"))});
  return {existante.first().value(QStringLiteral("iu")).toString(),
          toDouble(maj.value(QStringLiteral("qte"))), existante.first()};
}

double sommeClient(Executor& db, const QString& sql, const QVariantList& args) {
  const Rows r = db.rawQuery(sql, args);
  return r.isEmpty() ? 0 : toDouble(r.first().value(QStringLiteral("v")));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Routes

int reseauLocalClient::delaiMs() { return delaiClient(); }
void reseauLocalClient::setDelaiMs(int ms) { delaiClient() = ms; }

namespace {
std::optional<ReponseServeur> adresseRefuseeClient(const QString& complete) {
  if (complete.startsWith(QLatin1String("http://")) || complete.startsWith(QLatin1String("https://")))
    return std::nullopt;
  ReponseServeur r;
  r.echec = EchecServeur::ReponseIllisible;
  r.detail = QStringLiteral("Adresse du serveur invalide : ") + complete;
  return r;
}
}  // namespace

namespace {
QCoro::Task<ReponseServeur> envoyerClient(QByteArray methode, QString complete, QByteArray corps,
                                          int delaiMs) {
  if (auto refus = adresseRefuseeClient(complete)) co_return *refus;
  co_return co_await ServeurClient::instance().envoyer(
      methode, complete, QByteArrayLiteral("application/json"), std::move(corps),
      PreferencesProtegees::entetesServeurLocal(), delaiMs);
}
}  // namespace

QCoro::Task<ReponseServeur> reseauLocalClient::get(QString adresse, QString route) {
  co_return co_await get(std::move(adresse), std::move(route), delaiClient());
}

QCoro::Task<ReponseServeur> reseauLocalClient::get(QString adresse, QString route, int delaiMs) {
  co_return co_await envoyerClient(QByteArrayLiteral("GET"), adresse + route, {}, delaiMs);
}

QCoro::Task<ReponseServeur> reseauLocalClient::post(QString adresse, QString route, QByteArray corps,
                                                    int delaiMs) {
  co_return co_await envoyerClient(QByteArrayLiteral("POST"), adresse + route, std::move(corps), delaiMs);
}

QCoro::Task<ReponseServeur> reseauLocalClient::notifier(QString adresse, QString route) {
  co_return co_await envoyerClient(QByteArrayLiteral("POST"), adresse + route, {}, delaiClient());
}

bool reseauLocalClient::estAppaire() {
  return PreferencesProtegees::lire(PreferencesProtegees::kJetonServeurLocal).value_or(QString()).size() > 0;
}

QCoro::Task<QString> reseauLocalClient::appairer(QString adresse, QString code) {
  QString nom = QSysInfo::machineHostName().left(60);
  if (nom.isEmpty()) nom = QStringLiteral("Poste");
  EcrivainJson j;
  j.debutObjet().membre(u"code", code.trimmed()).membre(u"nom", nom).finObjet();
  ReponseServeur r = co_await envoyerClient(QByteArrayLiteral("POST"), adresse + QStringLiteral("/appairer"),
                                            j.texte(), delaiClient());
  if (!r.ok()) {
    // The post's refusal says what to do; a network failure has its own text.
    if (r.echec == EchecServeur::ErreurHttp && !r.texte().trimmed().isEmpty()) co_return r.texte().trimmed();
    co_return texteEchec(r);
  }
  const QString jeton = QJsonDocument::fromJson(r.corps).object().value(QLatin1String("jeton")).toString();
  if (jeton.isEmpty()) co_return QStringLiteral("Réponse du serveur local illisible : appairage non fait.");
  PreferencesProtegees::ecrire(PreferencesProtegees::kJetonServeurLocal, jeton);
  co_return QString();
}

QString reseauLocalClient::segment(const QString& valeur) {
  return QString::fromLatin1(QUrl::toPercentEncoding(valeur));
}

reseauLocalClient::Genre reseauLocalClient::genre(const ReponseServeur& r) {
  if (r.echec == EchecServeur::PasDeConnexion) return Genre::Connexion;
  if (r.echec == EchecServeur::DelaiDepasse) return Genre::Delai;
  return Genre::Autre;
}

QString reseauLocalClient::texteEchec(const ReponseServeur& r) {
  switch (r.echec) {
    case EchecServeur::Aucun:
      return {};
    case EchecServeur::PasDeConnexion:
      return QStringLiteral("Pas de connexion au serveur");
    case EchecServeur::DelaiDepasse:
      return QStringLiteral("Timeout - Serveur non joignable");
    case EchecServeur::ErreurHttp:
      // The post's refusals (not paired, stock short) are French texts meant for the user.
      if ((r.statutHttp == 401 || r.statutHttp == 403 || r.statutHttp == 405 || r.statutHttp == 409) &&
          !r.texte().trimmed().isEmpty())
        return QStringLiteral("Exception: ") + r.texte().trimmed().left(300);
      return QStringLiteral("Exception: Erreur serveur: ") + QString::number(r.statutHttp);
    default:
      return QStringLiteral("Exception: ") + (r.detail.isEmpty() ? r.texteEchec() : r.detail);
  }
}

bool reseauLocalClient::refusee(const ReponseServeur& r) { return r.echec == EchecServeur::ErreurHttp; }

QString reseauLocalClient::routeProduits(const QString& idm, const QString& idSuc) {
  return QStringLiteral("/produits/") + idm + QLatin1Char('/') + idSuc;
}

namespace {
QString cheminNotice(const char* debut, qint64 id, double n, double pa, double pv) {
  return QLatin1String(debut) + QString::number(id) + QLatin1Char('/') + enTexte::decimal(n) +
         QLatin1Char('/') + enTexte::decimal(pa * n) + QLatin1Char('/') + enTexte::decimal(pv * n);
}
}  // namespace

QString reseauLocalClient::routeUpdateStock(qint64 id, double n, double pa, double pv) {
  return cheminNotice("/produits/updateStock/", id, n, pa, pv);
}
QString reseauLocalClient::routeActualiserStock(qint64 id, double n, double pa, double pv) {
  return cheminNotice("/actualiserStock/", id, n, pa, pv);
}
QString reseauLocalClient::routeSearchProduit(qint64 id) {
  return QStringLiteral("/searchProduits/") + QString::number(id);
}
QString reseauLocalClient::avecLigne(const QString& route, const QString& iu, double qte) {
  // A line stored before lines had keys cannot be named: the bare notice, as before.
  if (iu.isEmpty()) return route;
  // The serving post holds a line beyond its stock only for a user who may sell without stock.
  return route + QStringLiteral("?iu=") + segment(iu) + QStringLiteral("&ligne=") + enTexte::decimal(qte) +
         (preference::estOui("vendre_sans_stock") ? QStringLiteral("&sansStock=oui") : QString());
}

// ---------------------------------------------------------------------------------------------
// Basket

FiguresVente VentesClientService::figuresProduit(Executor& db, qint64 idProduit, const Contexte& c) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT SUM(tot_pv + tva) AS m, SUM(qte) AS q, SUM(remise) AS r FROM ventes "
                     "WHERE id_produit = ? AND status = ? AND idm = ? AND id_suc = ? AND facture = ?"),
      {QString::number(idProduit), LigneVente::kPanier, c.idm, c.idSuc, c.facture});
  FiguresVente f;
  if (r.isEmpty()) return f;
  f.totalMontant = lecteurNombre::champ(r.first(), "m");
  f.totalCount = lecteurNombre::champ(r.first(), "q");
  f.Remise = lecteurNombre::champ(r.first(), "r");
  return f;
}

int VentesClientService::nombreLignes(Executor& db) {
  return int(sommeClient(db,
                         QStringLiteral("SELECT COUNT(*) AS v FROM ventes WHERE status = ? AND idm = ? AND "
                                        "id_suc = ?"),
                         {LigneVente::kPanier, preference::texte("idm"), preference::texte("idsuc")}));
}

double VentesClientService::totalVentes(Executor& db) {
  return sommeClient(
      db,
      QStringLiteral("SELECT SUM(tot_pv + tva) AS v FROM ventes WHERE status = ? AND idm = ? AND id_suc = ?"),
      {LigneVente::kPanier, preference::texte("idm"), preference::texte("idsuc")});
}

int VentesClientService::nombreDevises(Executor& db) {
  return int(
      sommeClient(db,
                  QStringLiteral("SELECT COUNT(DISTINCT devise) AS v FROM ventes WHERE status = ? AND "
                                 "idm = ? AND id_suc = ?"),
                  {LigneVente::kPanier, preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
                   preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no"))}));
}

VentesClientService::LigneEcrite VentesClientService::gererVente(const Row& produit, double pas,
                                                                 const QVariant& client) {
  const Contexte c = Contexte::depuisPreferences();
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const double pa = lecteurNombre::champ(produit, "pa"), pv = lecteurNombre::champ(produit, "pv");
  const double remise = lecteurNombre::champ(produit, "remise"), tva = lecteurNombre::champ(produit, "tva");
  return DatabaseService::instance().transaction([&](Executor& tx) {
    const Rows existante = ligneOuverteClient(tx, id, c);
    const double q = existante.isEmpty() ? pas : lecteurNombre::champ(existante.first(), "qte") + pas;
    Row l = baseLigneClient(c, produit, id);
    l.insert(QStringLiteral("qte"), q);
    l.insert(QStringLiteral("pa"), pa);
    l.insert(QStringLiteral("pv"), pv);
    l.insert(QStringLiteral("client"), client);
    l.insert(QStringLiteral("tel_client"), client);
    l.insert(QStringLiteral("remise"), remise * q);
    l.insert(QStringLiteral("tva"), q * pv * tva / 100.0);
    l.insert(QStringLiteral("tot_pa"), pa * q);
    l.insert(QStringLiteral("tot_pv"), pv * q);
    l.insert(QStringLiteral("unite_vente"), QStringLiteral("detail"));
    Row maj{{QStringLiteral("qte"), q},
            {QStringLiteral("remise"), remise * q},
            {QStringLiteral("tot_pa"), pa * q},
            {QStringLiteral("tot_pv"), pv * q},
            {QStringLiteral("tva"), q * pv * tva / 100.0},
            {QStringLiteral("nature"), produit.value(QStringLiteral("nature"))},
            {QStringLiteral("date_operation"), c.date}};
    // A line the editor wrote in packs counts retail units from now on.
    if (!existante.isEmpty() && !existante.first().value(QStringLiteral("qte_vente")).isNull()) {
      maj.insert(QStringLiteral("qte_vente"), q);
      maj.insert(QStringLiteral("unite_vente"), QStringLiteral("detail"));
    }
    return ecrireLigneClient(tx, existante, l, maj);
  });
}

VentesClientService::LigneEcrite VentesClientService::traiterVente(const Row& produit, double quantite,
                                                                   double remise, double prix, bool gros,
                                                                   const QVariant& client) {
  const Contexte c = Contexte::depuisPreferences();
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const double qteParGros = lecteurNombre::champ(produit, "qte_par_gros");
  const bool enGros = gros && qteParGros > 0;
  const double detail = enGros ? quantite * qteParGros : quantite;
  const double pa =
      enGros ? lecteurNombre::champ(produit, "pa") * qteParGros : lecteurNombre::champ(produit, "pa");
  const double tauxTva = lecteurNombre::champ(produit, "tva");
  const double taxe = tauxTva > 0 ? prix * tauxTva / 100.0 : 0;
  Row valeurs{{QStringLiteral("qte"), detail},
              {QStringLiteral("qte_vente"), quantite},
              {QStringLiteral("unite_vente"), enGros ? QStringLiteral("gros") : QStringLiteral("detail")},
              {QStringLiteral("pa"), pa},
              {QStringLiteral("pv"), prix},
              {QStringLiteral("tot_pa"), pa * quantite},
              {QStringLiteral("tot_pv"), prix * quantite},
              {QStringLiteral("tva"), taxe * quantite},
              {QStringLiteral("remise"), remise * quantite},
              {QStringLiteral("nature"), produit.value(QStringLiteral("nature"))},
              {QStringLiteral("date_operation"), c.date}};
  return DatabaseService::instance().transaction([&](Executor& tx) {
    const Rows existante = ligneOuverteClient(tx, id, c);
    Row l = baseLigneClient(c, produit, id);
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) l.insert(it.key(), it.value());
    l.insert(QStringLiteral("client"), client);
    l.insert(QStringLiteral("tel_client"), client);
    return ecrireLigneClient(tx, existante, l, valeurs);
  });
}

void VentesClientService::annuler(const LigneEcrite& e) {
  if (e.iu.isEmpty()) return;
  DatabaseService::instance().transaction([&](Executor& tx) {
    if (!e.avant) {
      ecritureVente::retirerLignesPanier(tx, QStringLiteral("iu = ? AND status = ?"),
                                         {e.iu, LigneVente::kPanier});
      return;
    }
    Row avant = *e.avant;
    const QVariant id = avant.take(QStringLiteral("id"));
    ecritureVente::changerLignesPanier(tx, avant, QStringLiteral("id = ?"), {id});
  });
}

void VentesClientService::supprimerVentesQuantiteZero() {
  auto& db = DatabaseService::instance();
  db.transaction([](Executor& tx) {
    ecritureVente::retirerLignesPanier(tx, QStringLiteral("qte = 0 AND status = ?"), {LigneVente::kPanier});
    const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
    tx.rawUpdate(QStringLiteral("DELETE FROM proforma WHERE qte = 0"));
  });
}
