#include "tresorerie/rapport_caisse_finances.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "tresorerie/rapport_caisse_pdf.h"
#include "ui/avis.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"

namespace {

// WHERE shared by the three sources, with its parameters in order.
struct FiltreFin {
  QString sql;
  QVariantList args;
};

FiltreFin filtreFin(const CriteresFinances& c, const QString& colUser, const QString& valeurUser,
                    const QString& live) {
  FiltreFin f;
  f.sql =
      QStringLiteral(" WHERE idm = ? AND COALESCE(id_suc, '') = ? AND date_operation BETWEEN ? AND ? AND ") +
      live;
  f.args << c.idm << c.idsuc << c.debut << c.fin;
  if (!c.tous) {
    f.sql += QStringLiteral(" AND ") + colUser + QStringLiteral(" = ?");
    f.args << valeurUser;
  }
  if (c.modePaiement != QLatin1String("Tous")) {
    f.sql += QStringLiteral(" AND mode_paiement = ?");
    f.args << c.modePaiement;
  }
  return f;
}

const QString kVivantFin = QStringLiteral("COALESCE(status, '') <> '1'");

// Built outside the coroutines: GCC 12 miscompiles braced lists held across a suspension.
ChampsFormulaire champsIdmFin(const QString& action, const QString& idm) {
  return {{QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsRapportFin(const CriteresFinances& c) {
  return {{QStringLiteral("action"), QStringLiteral("get_rapport_tresorerie")},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idsuc},
          {QStringLiteral("date_debut"), c.debut},
          {QStringLiteral("date_fin"), c.fin},
          {QStringLiteral("id_user"), c.tous ? QString() : c.utilisateur},
          {QStringLiteral("mode_paiement"), c.modePaiement}};
}

Rows avecTousFin(const Rows& recus) {
  Rows liste{Row{{QStringLiteral("id"), 0},
                 {QStringLiteral("nom"), QStringLiteral("Tous")},
                 {QStringLiteral("prenom"), QString()},
                 {QStringLiteral("username"), QStringLiteral("tous")}}};
  liste.append(recus);
  return liste;
}

}  // namespace

// ---- State ----

QCoro::Task<> RapportCaisseScreenFinancesState::_init() {
  enLigne = PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  co_await _loadUsers();
  co_await chargerModesPaiement();
}

QCoro::Task<> RapportCaisseScreenFinancesState::_loadUsers() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Identifiant d'entreprise (idm) absent des préférences");
    co_return;
  }
  try {
    Rows recus;
    if (enLigne) {
      const QJsonObject r = co_await _apiEpargnePost(champsIdmFin(QStringLiteral("get_users"), idm));
      recus = _apiListe(r.value(QStringLiteral("data")));
    } else {
      recus =
          DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM login WHERE idm = ?"), {idm});
    }
    utilisateurs = avecTousFin(recus);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement des utilisateurs: ") + texteErreur(e);
  }
}

QCoro::Task<> RapportCaisseScreenFinancesState::chargerModesPaiement() {
  auto& p = PreferencesStore::instance();
  secteur = p.texte(QStringLiteral("secteur"));
  const QString idm = p.texte(QStringLiteral("idm"));
  try {
    QStringList noms{QStringLiteral("Tous")};
    if (enLigne) {
      const QJsonObject r =
          co_await _apiEpargnePost(champsIdmFin(QStringLiteral("get_comptes_tresorerie"), idm));
      for (const Row& c : _apiListe(r.value(QStringLiteral("data"))))
        noms << enTexte::valeur(c.value(QStringLiteral("compte")));
    } else {
      noms << comptesPaiement::noms(idm);
    }
    comptes = noms;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "Comptes de trésorerie non lus, le filtre n'offre que Tous et Cash : ") +
                                texteErreur(e);
    comptes = {QStringLiteral("Tous"), QStringLiteral("Cash")};
  }
  modePaiement = QStringLiteral("Tous");
}

QCoro::Task<QJsonObject> RapportCaisseScreenFinancesState::_apiEpargnePost(ChampsFormulaire champs) {
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs, kDelaiMs);
  // The server explains its refusals in the body, whatever the status.
  const QJsonObject o = reponseApi::objet(r);
  if (serveur::status(o)) co_return o;
  const QString message = serveur::message(o);
  throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Erreur serveur") : message);
}

Rows RapportCaisseScreenFinancesState::_apiListe(const QJsonValue& valeur) {
  Rows r;
  for (const QJsonValue& v : valeur.toArray()) r.append(v.toObject().toVariantMap());
  return r;
}

QString RapportCaisseScreenFinancesState::nomLocal(const QString& email) {
  const Rows l = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT nom FROM login WHERE email = ? LIMIT 1"), {email});
  const QString nom = l.isEmpty() ? QString() : enTexte::valeur(l.first().value(QStringLiteral("nom")));
  return nom.isEmpty() ? email : nom;
}

QStringList RapportCaisseScreenFinancesState::_fetchAllDevises(const CriteresFinances& c) const {
  QStringList devises{c.devise};
  auto ajouter = [&](const QString& d) {
    if (!d.isEmpty() && !devises.contains(d)) devises << d;
  };
  if (enLigne) {
    const QJsonObject r = rapportServeur.value_or(QJsonObject());
    for (const char* cle : {"devises_operations", "devises_depenses"})
      for (const Row& l : _apiListe(r.value(QLatin1String(cle))))
        ajouter(enTexte::valeur(l.value(QStringLiteral("devise"))));
    return devises;
  }
  auto& db = DatabaseService::instance();
  FiltreFin f = filtreFin(c, QStringLiteral("id_user"), c.utilisateur, kVivantFin);
  for (const Row& l : db.rawQuery(QStringLiteral("SELECT DISTINCT devise FROM operations") + f.sql, f.args))
    ajouter(enTexte::valeur(l.value(QStringLiteral("devise"))));
  f = filtreFin(c, QStringLiteral("user"), c.tous ? QString() : nomLocal(c.utilisateur), kVivantFin);
  for (const Row& l : db.rawQuery(QStringLiteral("SELECT DISTINCT devise FROM depenses") + f.sql, f.args))
    ajouter(enTexte::valeur(l.value(QStringLiteral("devise"))));
  return devises;
}

QMap<QString, double> RapportCaisseScreenFinancesState::_fetchInitialBalances(
    const CriteresFinances& c) const {
  QMap<QString, double> soldes;
  if (enLigne) {
    for (const Row& l :
         _apiListe(rapportServeur.value_or(QJsonObject()).value(QStringLiteral("soldes_initiaux")))) {
      const QString d = enTexte::valeur(l.value(QStringLiteral("devise")));
      if (!d.isEmpty()) soldes.insert(d, nombresRecus::champ(l, "solde_initial"));
    }
    return soldes;
  }
  const FiltreFin f = filtreFin(c, QStringLiteral("caisse"), c.utilisateur, QStringLiteral("status = '0'"));
  const QString sql = QStringLiteral("SELECT devise, SUM(montant) AS solde_initial FROM solde_caisse") +
                      f.sql + QStringLiteral(" GROUP BY devise");
  qInfo().noquote() << sql;
  qInfo() << f.args;
  try {
    for (const Row& l : DatabaseService::instance().rawQuery(sql, f.args)) {
      const QString d = enTexte::valeur(l.value(QStringLiteral("devise")));
      if (!d.isEmpty()) soldes.insert(d, lecteurNombre::champ(l, "solde_initial"));
    }
  } catch (const std::exception& e) {
    // Balances half read would print wrong opening and closing figures as if complete.
    qWarning().noquote() << QStringLiteral("Soldes initiaux non lus : ") + texteErreur(e);
    throw;
  }
  qInfo() << soldes;
  return soldes;
}

QString RapportCaisseScreenFinancesState::_formatOperationLibelle(const QString& operation,
                                                                  const QString& type) const {
  const bool epargne = type == QLatin1String("Epargne");
  const bool ong = estSecteur(secteur, u"ONG");
  if (operation == QLatin1String("depot"))
    return epargne ? (ong ? QStringLiteral("Dépôt Cotisation") : QStringLiteral("Dépôt Épargne"))
                   : QStringLiteral("Dépôt");
  if (operation == QLatin1String("retrait"))
    return epargne ? (ong ? QStringLiteral("Retrait Cotisation") : QStringLiteral("Retrait Épargne"))
                   : QStringLiteral("Retrait");
  if (operation == QLatin1String("octroi")) return QStringLiteral("Octroi de crédit");
  if (operation == QLatin1String("rembours")) return QStringLiteral("Remboursement de crédit");
  return operation;
}

Rows RapportCaisseScreenFinancesState::_fetchOperations(const CriteresFinances& c, const QStringList& devises,
                                                        const QMap<QString, double>& soldes) const {
  Rows lignes;
  if (!soldes.isEmpty()) {
    Row l{{QStringLiteral("type"), QStringLiteral("solde_initial")},
          {QStringLiteral("libelle"), QStringLiteral("SOLDE INITIAL")},
          {QStringLiteral("client"), QString()},
          {QStringLiteral("mode_paiement"), QString()}};
    for (const QString& d : devises) {
      l.insert(QStringLiteral("entree_") + d, 0.0);
      l.insert(QStringLiteral("sortie_") + d, 0.0);
      l.insert(QStringLiteral("solde_initial_") + d, soldes.value(d, 0.0));
    }
    lignes.append(l);
  }
  auto ligne = [&](const Row& s, const QString& type, const QString& libelle, const QString& client,
                   bool entree) {
    Row l{{QStringLiteral("type"), type},
          {QStringLiteral("libelle"), libelle},
          {QStringLiteral("client"), client},
          {QStringLiteral("date_operation"), enTexte::valeur(s.value(QStringLiteral("date_operation")))},
          {QStringLiteral("mode_paiement"), enTexte::valeur(s.value(QStringLiteral("mode_paiement")))}};
    // An empty currency counts in the working one, as in the general cash report.
    QString dv = enTexte::valeur(s.value(QStringLiteral("devise")));
    if (dv.isEmpty()) dv = c.devise;
    const double montant = lecteurNombre::champ(s, "montant");
    for (const QString& d : devises) {
      l.insert(QStringLiteral("entree_") + d, d == dv && entree ? montant : 0.0);
      l.insert(QStringLiteral("sortie_") + d, d == dv && !entree ? montant : 0.0);
    }
    lignes.append(l);
  };

  Rows operations, depenses;
  if (enLigne) {
    const QJsonObject r = rapportServeur.value_or(QJsonObject());
    operations = _apiListe(r.value(QStringLiteral("operations")));
    depenses = _apiListe(r.value(QStringLiteral("depenses")));
    for (Rows* liste : {&operations, &depenses})
      for (Row& l : *liste) nombresRecus::exigerLigne(l, {QStringLiteral("montant")});
  } else {
    auto& db = DatabaseService::instance();
    FiltreFin f = filtreFin(c, QStringLiteral("id_user"), c.utilisateur, kVivantFin);
    operations =
        db.rawQuery(QStringLiteral("SELECT operation, type, montant, devise, depose_par, date_operation, "
                                   "mode_paiement FROM operations") +
                        f.sql + QStringLiteral(" ORDER BY date_operation, id"),
                    f.args);
    f = filtreFin(c, QStringLiteral("user"), c.tous ? QString() : nomLocal(c.utilisateur), kVivantFin);
    depenses =
        db.rawQuery(QStringLiteral("SELECT montant, devise, categorie, motif, beneficiaire, date_operation, "
                                   "mode_paiement FROM depenses") +
                        f.sql + QStringLiteral(" ORDER BY date_operation, id"),
                    f.args);
  }
  for (const Row& o : operations) {
    const QString kind = enTexte::valeur(o.value(QStringLiteral("operation")));
    const bool entree = kind == QLatin1String("depot") || kind == QLatin1String("rembours");
    ligne(o, kind, _formatOperationLibelle(kind, enTexte::valeur(o.value(QStringLiteral("type")))),
          enTexte::valeur(o.value(QStringLiteral("depose_par"))), entree);
  }
  for (const Row& d : depenses) {
    QString libelle = enTexte::valeur(d.value(QStringLiteral("motif")));
    if (libelle.isEmpty()) {
      const QString categorie = enTexte::valeur(d.value(QStringLiteral("categorie")));
      libelle = QStringLiteral("Dépense ");
      if (!categorie.isEmpty()) libelle += QStringLiteral("- ") + categorie;
    }
    ligne(d, QStringLiteral("depense"), libelle, enTexte::valeur(d.value(QStringLiteral("beneficiaire"))),
          false);
  }
  std::stable_sort(lignes.begin(), lignes.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("date_operation")).toString() <
           b.value(QStringLiteral("date_operation")).toString();
  });
  qInfo().noquote() << QStringLiteral("Nombre total d'opérations récupérées : ") +
                           QString::number(lignes.size());
  return lignes;
}

TotauxRapport RapportCaisseScreenFinancesState::_calculateTotals(const Rows& lignes,
                                                                 const QStringList& devises,
                                                                 const QMap<QString, double>& soldes) {
  TotauxRapport t;
  for (const QString& d : devises) {
    TotauxCaisseDevise x;
    for (const Row& l : lignes) {
      x.entree += l.value(QStringLiteral("entree_") + d).toDouble();
      x.sortie += l.value(QStringLiteral("sortie_") + d).toDouble();
    }
    x.solde = x.entree - x.sortie + soldes.value(d, 0.0);
    t.insert(d, x);
  }
  return t;
}

double RapportCaisseScreenFinancesState::_calculateCurrentBalance(const Rows& lignes, int i,
                                                                  const QString& devise,
                                                                  const QMap<QString, double>& soldes) {
  double solde = soldes.value(devise, 0.0);
  for (int k = 0; k <= i && k < lignes.size(); ++k)
    solde += lignes[k].value(QStringLiteral("entree_") + devise).toDouble() -
             lignes[k].value(QStringLiteral("sortie_") + devise).toDouble();
  return solde;
}

QList<double> RapportCaisseScreenFinancesState::soldesCourants(const Rows& lignes, const QString& devise,
                                                               const QMap<QString, double>& soldes) {
  QList<double> r;
  r.reserve(lignes.size());
  double solde = soldes.value(devise, 0.0);
  const QString e = QStringLiteral("entree_") + devise, s = QStringLiteral("sortie_") + devise;
  for (const Row& l : lignes) {
    solde += l.value(e).toDouble() - l.value(s).toDouble();
    r.append(solde);
  }
  return r;
}

// ---- Screen ----

RapportCaisseScreenFinances::RapportCaisseScreenFinances(QWidget* parent) : EcranRapportCaisse(parent) {
  setObjectName(QStringLiteral("RapportCaisseScreenFinances"));
  auto versAccueil = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(Pages::creer(QStringLiteral("DashboardPage")));
  };
  const Corps c = ouvrirCorps(QStringLiteral("retourRapportFinances"), versAccueil);
  _champMode = filtre(c, QStringLiteral("Mode de paiement"), QStringLiteral("champMode"), QStyle::SP_DirIcon,
                      [this] { _showPaymentModeModal(); });
  _champMode->setPlaceholderText(QStringLiteral("Sélectionnez le mode de paiement"));
  _pdf = filtreUtilisateurEtPdf<BoutonOccupe>(c, [this] { _showUserSelectionDialog(_etat.utilisateurs); });
  fermerCorps(c);

  connect(_pdf, &QPushButton::clicked, this,
          [this] { lancerTache(_generateAndShowPdf(), QStringLiteral("rapport PDF")); });
  clavier::premierFocus(this, _champDebut);
  clavier::actionPrincipale(this, _pdf);
  clavier::retour(this, versAccueil);
  lancerTache(chargement(), QStringLiteral("rapport de trésorerie"));
  // The account picker offers what the other devices add or remove.
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")},
                         [this] { return _etat.chargerModesPaiement(); });
}

QCoro::Task<> RapportCaisseScreenFinances::chargement() {
  QPointer<RapportCaisseScreenFinances> self(this);
  RapportCaisseScreenFinancesState* etat = &_etat;
  co_await etat->_init();
  if (!self) co_return;
  _champMode->setText(_etat.modePaiement);
  _charge = true;
}

void RapportCaisseScreenFinances::choisirModePaiement(const QString& mode) {
  _etat.modePaiement = mode;
  _champMode->setText(mode);
}

void RapportCaisseScreenFinances::_showPaymentModeModal() {
  choisirCompteDansListe(_etat.comptes, QStringLiteral("mode de paiement"),
                         [this](const QString& mode) { choisirModePaiement(mode); });
}

void RapportCaisseScreenFinances::setOccupe(bool oui) {
  _occupe = oui;
  _pdf->setOccupe(oui);
}

QString RapportCaisseScreenFinances::nomCaissier(const CriteresFinances& c) const {
  if (c.tous) return QStringLiteral("Tous les utilisateurs");
  if (_etat.enLigne) {
    for (const Row& u : _etat.utilisateurs)
      if (u.value(QStringLiteral("email")).toString() == c.utilisateur) {
        const QString nom = enTexte::valeur(u.value(QStringLiteral("nom")));
        return nom.isEmpty() ? c.utilisateur : nom;
      }
    return c.utilisateur;
  }
  return RapportCaisseScreenFinancesState::nomLocal(c.utilisateur);
}

QCoro::Task<RapportCaisseScreenFinances::Rapport> RapportCaisseScreenFinances::rassembler() {
  auto& p = PreferencesStore::instance();
  Rapport r;
  CriteresFinances& c = r.criteres;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idsuc = p.texte(QStringLiteral("idsuc"));
  c.devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  if (c.devise.isEmpty()) c.devise = QStringLiteral("FC");
  c.debut = _champDebut->text();
  c.fin = _champFin->text();
  c.utilisateur = _champUtilisateur->text();
  c.modePaiement = _etat.modePaiement.isEmpty() ? QStringLiteral("Tous") : _etat.modePaiement;
  c.tous = c.utilisateur == QLatin1String("Tous") || c.utilisateur == QLatin1String("Tous les utilisateurs");
  QPointer<RapportCaisseScreenFinances> self(this);
  RapportCaisseScreenFinancesState* etat = &_etat;
  if (etat->enLigne) etat->rapportServeur = co_await etat->_apiEpargnePost(champsRapportFin(c));
  if (!self) throw ErreurMeruva(QStringLiteral("écran fermé"));
  r.caissier = nomCaissier(c);
  r.devises = etat->_fetchAllDevises(c);
  r.soldes = etat->_fetchInitialBalances(c);
  // A currency held only as an opening balance still gets its columns.
  for (auto it = r.soldes.cbegin(); it != r.soldes.cend(); ++it)
    if (!r.devises.contains(it.key())) r.devises << it.key();
  r.lignes = etat->_fetchOperations(c, r.devises, r.soldes);
  r.totaux = RapportCaisseScreenFinancesState::_calculateTotals(r.lignes, r.devises, r.soldes);
  co_return r;
}

QByteArray RapportCaisseScreenFinances::pdf(const Rapport& r, int* pages) const {
  pdfCaisse::Entete e = entetePdf(r.criteres.debut + QStringLiteral(" - ") + r.criteres.fin, r.caissier);
  if (!r.criteres.modePaiement.isEmpty() && r.criteres.modePaiement != QLatin1String("Tous"))
    e.lignes << QStringLiteral("Mode de paiement : ") + r.criteres.modePaiement;

  QList<pdfCaisse::Colonne> colonnes{{QStringLiteral("N°"), 30, 0},
                                     {QStringLiteral("Libellé"), 0, 2},
                                     {QStringLiteral("Client/Bénéficiaire"), 0, 2}};
  QStringList entetes{QStringLiteral("N°"), QStringLiteral("Libellé"), QStringLiteral("Client/Bénéficiaire")};
  colonnesDevises(r.devises, colonnes, entetes);
  QList<QStringList> lignes{entetes};
  QList<QList<double>> soldes;
  for (const QString& c : r.devises)
    soldes << RapportCaisseScreenFinancesState::soldesCourants(r.lignes, c, r.soldes);
  for (int i = 0; i < r.lignes.size(); ++i) {
    const Row& l = r.lignes[i];
    const bool initial = l.value(QStringLiteral("type")).toString() == QLatin1String("solde_initial");
    QStringList cells{QString::number(i + 1), l.value(QStringLiteral("libelle")).toString(),
                      l.value(QStringLiteral("client")).toString()};
    for (int k = 0; k < r.devises.size(); ++k) {
      const QString& c = r.devises[k];
      cells << montants::formatFr(l.value(QStringLiteral("entree_") + c).toDouble())
            << montants::formatFr(l.value(QStringLiteral("sortie_") + c).toDouble())
            << montants::formatFr(initial ? l.value(QStringLiteral("solde_initial_") + c).toDouble()
                                          : soldes[k][i]);
    }
    lignes << cells;
  }
  QStringList totaux{QStringLiteral("TOTAUX"), {}, {}};
  totauxDevises(r.devises, r.totaux, totaux);
  lignes << totaux;
  return pdfCaisse::produire(e, colonnes, lignes, pages);
}

QCoro::Task<> RapportCaisseScreenFinances::_generateAndShowPdf() {
  if (criteresManquants() || _occupe) co_return;
  QPointer<RapportCaisseScreenFinances> self(this);
  setOccupe(true);
  _etat.rapportServeur.reset();
  try {
    const Rapport r = co_await rassembler();
    if (!self) co_return;
    const QString fichier = ecrirePdf(pdf(r));
    co_await _showPdfOptionsDialog(fichier, r.criteres.debut + QStringLiteral(" - ") + r.criteres.fin);
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur lors de la génération du rapport : ") + texteErreur(e), 4000,
                   window());
  }
  if (!self) co_return;
  _etat.rapportServeur.reset();
  setOccupe(false);
}

QCoro::Task<> RapportCaisseScreenFinances::_savePdfToAppDirectory(QString fichier) {
  try {
    const QString copie = copierDansDocuments(fichier);
    Avis::succes(QStringLiteral("PDF sauvegardé dans Quovane"), 3000, window());
    afficherPdf(copie);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e), 4000, window());
  }
  co_return;
}
