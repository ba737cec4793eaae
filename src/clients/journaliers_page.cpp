#include "clients/journaliers_page.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/credit_service.h"
#include "clients/elements_credit.h"
#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "vente/ecriture_vente.h"

namespace ec = elementsCredit;

const QString JournaliersPage::kCheminEnvoi = QStringLiteral("/meruva/mob/sync_journaliers.php");

namespace journaliersPage {
namespace {
QString jour(QDate d) { return d.toString(formatsDate::kJourStocke); }

// One row of the order grid in the shares 3 : 1 : 2 : 2 : 1.
void colonnes(QGridLayout* g) {
  const int parts[] = {3, 1, 2, 2, 1};
  for (int i = 0; i < 5; ++i) g->setColumnStretch(i, parts[i]);
}
}  // namespace
}  // namespace journaliersPage

JournaliersPage::JournaliersPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JournaliersPage"));
  _debut = _fin = horloge::maintenant().date();
  _admin = preference::texte("role") == QLatin1String("Admin");
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(ec::barre(this, QStringLiteral("Paiement en tranches"), &droite));
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la période"), this,
                                   QStringLiteral("choisirPeriode"));
  calendrier->setAccessibleName(QStringLiteral("Choisir la période"));
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(_selectDates(), QStringLiteral("Période")); });
  droite->addWidget(calendrier);

  _pile = new QStackedWidget(this);
  QVBoxLayout* conteneur = nullptr;
  QStackedWidget* liste = ec::pileChargement(this, &conteneur, 20);
  _liste = conteneur;
  // The list, and the ring of a send in its place.
  _pile->addWidget(liste);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  liste->setCurrentIndex(1);
  racine->addWidget(_pile, 1);
  clavier::premierFocus(this, calendrier);
  clavier::actionPrincipale(this, calendrier);
  clavier::retour(this);
  _initializeDatabase();
  suiviReception::suivre(this, {QStringLiteral("journaliers")}, [this] { appliquerPeriode(_debut, _fin); });
}

JournaliersPage::~JournaliersPage() = default;

void JournaliersPage::_initializeDatabase() {
  _loadJournaliers(preference::texte("idm"), preference::texte("idsuc"),
                   journaliersPage::jour(horloge::maintenant().date()));
}

void JournaliersPage::_loadJournaliers(const QString& idm, const QString& idSuc, const QString& jour) {
  try {
    _lignes = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT * FROM journaliers WHERE idm = ? AND id_suc = ? AND status = '0' AND date_operation = ?"),
        {idm, idSuc, jour});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Paiements non lus: ") + texteErreur(e);
    _lignes.clear();
  }
  montrer();
}

void JournaliersPage::_loadJournaliersBetweenDates(const QString& idm, const QString& idSuc, QDate debut,
                                                   QDate fin) {
  try {
    _lignes = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT * FROM journaliers WHERE idm = ? AND id_suc = ? AND status = '0' AND date_operation "
            ">= ? AND date_operation <= ?"),
        {idm, idSuc, journaliersPage::jour(debut), journaliersPage::jour(fin)});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Paiements non lus: ") + texteErreur(e);
    _lignes.clear();
  }
  montrer();
}

void JournaliersPage::appliquerPeriode(QDate debut, QDate fin) {
  _debut = debut;
  _fin = fin;
  _loadJournaliersBetweenDates(preference::texte("idm"), preference::texte("idsuc"), debut, fin);
}

QCoro::Task<> JournaliersPage::_selectDates() {
  QPointer<JournaliersPage> self(this);
  const auto p = co_await dialogueDate::choisirPeriode(
      this, QStringLiteral("Choisissez la période des paiements"), QDate(2000, 1, 1),
      horloge::maintenant().date(), QStringLiteral("OK"), {_debut, _fin});
  if (self && p) appliquerPeriode(p->first, p->second);
}

void JournaliersPage::montrer() {
  cadreRegistre::vider(_liste);
  for (const Row& r : std::as_const(_lignes)) {
    auto* c = carte::cadre(nullptr, QStringLiteral("carteJournalier"));
    auto* l = disposition::ligne(c, {16, 10, 8, 10});
    auto* t = disposition::colonne(2);
    auto* titre = libelle::simple(QStringLiteral("Client: ") + enTexte::champ(r, "client"), c);
    police::gras(titre);
    t->addWidget(titre);
    for (const auto& [lib, cle] : {std::pair{"Facture: ", "facture"}, std::pair{"Montant: ", "montant"},
                                   std::pair{"Date: ", "date_operation"}})
      t->addWidget(libelle::simple(QString::fromUtf8(lib) + enTexte::champ(r, cle), c, "discret"));
    l->addLayout(t, 1);
    auto* commande = bouton::outil(QStringLiteral("☰"), QStringLiteral("Détails de la commande"), c,
                                   QStringLiteral("voirCommande"), "icone-accent");
    commande->setAccessibleName(QStringLiteral("Détails de la commande"));
    connect(commande, &QToolButton::clicked, this, [this, r] { _showOrderDetails(r); });
    l->addWidget(commande);
    auto* info = bouton::outil(QStringLiteral("ⓘ"), QStringLiteral("Détails de l'enregistrement"), c,
                               QStringLiteral("voirEnregistrement"), "icone-accent");
    info->setAccessibleName(QStringLiteral("Détails de l'enregistrement"));
    connect(info, &QToolButton::clicked, this, [this, r] { _showDetailsDialog(r); });
    l->addWidget(info);
    _liste->addWidget(c);
  }
  _liste->addStretch(1);
}

void JournaliersPage::_showDetailsDialog(const Row& r) {
  QStringList t;
  for (const auto& [lib, cle] :
       {std::pair{"Client: ", "client"}, std::pair{"Facture: ", "facture"}, std::pair{"Montant: ", "montant"},
        std::pair{"Date: ", "date_operation"}, std::pair{"État: ", "etat"},
        std::pair{"ID Enligne: ", "id_enligne"}, std::pair{"IU: ", "iu"}})
    t << QString::fromUtf8(lib) + enTexte::champ(r, cle);
  lancerTache(feuillesClients::informer(this, QStringLiteral("detailsEnregistrement"),
                                        QStringLiteral("Détails de l'enregistrement"),
                                        t.join(QLatin1Char('\n')), QStringLiteral("Fermer")),
              QStringLiteral("Détails du paiement"));
}

Rows JournaliersPage::fetchVentesData(const QString& facture) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT id, barcode, produit, pv, qte, facture, nature, client, tot_pv, tva, remise, status "
          "FROM ventes WHERE facture = ? AND CAST(status AS TEXT) IN ('5', '0') AND idm = ? AND id_suc = ? "
          "ORDER BY id"),
      {facture, preference::texte("idm"), preference::texte("idsuc")});
}

double JournaliersPage::ligneTotal(const Row& v) {
  return lecteurNombre::champ(v, "tot_pv") + lecteurNombre::champ(v, "tva") -
         lecteurNombre::champ(v, "remise");
}

QDialog* JournaliersPage::_showOrderDetails(const Row& ligne) {
  const QString facture = enTexte::champ(ligne, "facture");
  Rows ventes;
  try {
    ventes = fetchVentesData(facture);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Ventes non lues: ") + texteErreur(e);
  }
  if (ventes.isEmpty())
    BarreMessage::montrer(this, QStringLiteral("Aucune vente trouvée pour la facture ") + facture);
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("detailsCommande"));
  d->setWindowTitle(QStringLiteral("Détails de la commande - Facture: ") + facture);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->resize(std::max(560, window()->width() - 80), std::min(520, window()->height() - 60));
  auto* l = disposition::colonne(d, {18, 16, 18, 14});
  auto* titre =
      libelle::simple(QStringLiteral("Détails de la commande - Facture: ") + facture, d, "sous-titre");
  titre->setWordWrap(true);
  l->addWidget(titre);
  auto* corps = new QWidget(d);
  corps->setObjectName(QStringLiteral("corpsCommande"));
  corps->setLayout(new QVBoxLayout);
  corps->layout()->setContentsMargins(0, 0, 0, 0);
  l->addWidget(corps, 1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, {}, QStringLiteral("fermer"));
  connect(fermer, &QPushButton::clicked, d, &QDialog::close);
  l->addWidget(fermer, 0, Qt::AlignRight);
  clavier::retour(d);
  remplirCommande(d, facture, ventes);
  d->open();
  return d;
}

void JournaliersPage::remplirCommande(QDialog* d, const QString& facture, const Rows& ventes) {
  auto* corps = d->findChild<QWidget*>(QStringLiteral("corpsCommande"));
  while (QLayoutItem* it = corps->layout()->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      // Out of the dialog at once: its old buttons must not be found or pressed again.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete it;
  }
  auto* entete = surface::cadre(corps, "barre");
  auto* ge = new QGridLayout(entete);
  ge->setContentsMargins(10, 8, 10, 8);
  journaliersPage::colonnes(ge);
  int col = 0;
  for (const char* t : {"Produit", "Qte", "Prix", "Total", "Action"}) {
    auto* lt = libelle::simple(QString::fromUtf8(t), entete);
    police::gras(lt);
    ge->addWidget(lt, 0, col++);
  }
  corps->layout()->addWidget(entete);

  auto* defile = defilement::zone(corps);
  auto* grille = surface::fond(defile, "transparent");
  auto* g = new QGridLayout(grille);
  g->setContentsMargins(10, 4, 10, 4);
  journaliersPage::colonnes(g);
  double sommeQte = 0, sommeTotal = 0;
  int ligne = 0;
  for (const Row& v : ventes) {
    const double qte = lecteurNombre::champ(v, "qte"), total = ligneTotal(v);
    sommeQte += qte;
    sommeTotal += total;
    const QString produit = enTexte::champ(v, "produit");
    g->addWidget(libelle::simple(produit, grille), ligne, 0);
    g->addWidget(libelle::simple(montants::formatQuantiteFr(qte), grille), ligne, 1);
    g->addWidget(libelle::simple(montants::formatFr(lecteurNombre::champ(v, "pv")), grille), ligne, 2);
    g->addWidget(libelle::simple(montants::formatFr(total), grille), ligne, 3);
    auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer ") + produit, grille,
                                QStringLiteral("supprimerLigne"));
    suppr->setAccessibleName(QStringLiteral("Supprimer ") + produit);
    // Only an unpaid credit line can leave the order, and only for an administrator.
    suppr->setEnabled(enTexte::champ(v, "status") == QLatin1String("5") && _admin);
    QPointer<QDialog> dialogue(d);
    connect(suppr, &QToolButton::clicked, this, [this, v, facture, dialogue] {
      lancerTache(_confirmDeleteVente(v, facture, dialogue), QStringLiteral("Suppression de ligne"));
    });
    g->addWidget(suppr, ligne, 4);
    auto* filet = new QFrame(grille);
    filet->setFrameShape(QFrame::HLine);
    g->addWidget(filet, ligne + 1, 0, 1, 5);
    ligne += 2;
  }
  g->setRowStretch(ligne, 1);
  defile->setWidget(grille);
  corps->layout()->addWidget(defile);

  auto* pied = surface::cadre(corps, "panneau", QStringLiteral("totauxCommande"));
  auto* gp = new QGridLayout(pied);
  gp->setContentsMargins(10, 8, 10, 8);
  journaliersPage::colonnes(gp);
  const QStringList pieds{QStringLiteral("TOTAUX:"), montants::formatQuantiteFr(sommeQte), QString(),
                          montants::formatFr(sommeTotal), QString()};
  for (int i = 0; i < 5; ++i) {
    auto* lt = libelle::simple(pieds[i], pied);
    lt->setObjectName(QStringLiteral("total%1").arg(i));
    police::gras(lt);
    gp->addWidget(lt, 0, i);
  }
  corps->layout()->addWidget(pied);
}

QCoro::Task<> JournaliersPage::_confirmDeleteVente(Row vente, QString facture, QPointer<QDialog> dialogue) {
  QPointer<JournaliersPage> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmation"), QStringLiteral("Confirmation"),
      QStringLiteral("Voulez-vous vraiment supprimer ") + enTexte::champ(vente, "produit") +
          QStringLiteral(" de cette commande ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (!self || !oui) co_return;
  co_await supprimerVenteChoisie(vente, facture, dialogue);
}

QCoro::Task<> JournaliersPage::supprimerVenteChoisie(Row vente, QString facture, QPointer<QDialog> dialogue) {
  QPointer<JournaliersPage> self(this);
  if (!_admin) co_return;
  const QString idm = preference::texte("idm"), suc = preference::texte("idsuc");
  const QString produit = enTexte::champ(vente, "produit");
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QString barcode = StockService::bcStr(vente.value(QStringLiteral("barcode")));
    const QString nature = enTexte::champ(vente, "nature");
    const QString client = enTexte::champ(vente, "client");
    double montant = 0;
    if (vente.value(QStringLiteral("tot_pv")).isNull())
      montant = lecteurNombre::champ(vente, "qte") * lecteurNombre::champ(vente, "pv");
    else
      montant = lecteurNombre::champ(vente, "tot_pv");
    const bool stock = nature != QLatin1String("Service") && !barcode.isEmpty();
    const bool retiree = DatabaseService::instance().transaction([&](Executor& tx) {
      const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
      // Already gone (removed from another dialog): nothing to lower twice.
      if (ecritureVente::supprimerLignesACredit(tx, idm, suc, facture, barcode) == 0) return false;
      if (stock) {
        StockService::ensureReportInitial(tx, barcode, suc, idm);
        StockService::recomputeProduit(tx, barcode, suc, idm);
      }
      // Lowered as the credit screens do it: the remainder falls too, or the deleted amount would
      // come back as earlier debt.
      if (!client.isEmpty())
        tx.rawUpdate(QStringLiteral(
                         "UPDATE clients SET montant = MAX(0, COALESCE(montant, 0) - ?1), "
                         "montant_restant = MAX(0, COALESCE(montant_restant, 0) - ?1), "
                         "status_commande = CASE WHEN centimes(COALESCE(montant_restant, 0)) <= centimes(?1) "
                         "THEN 'clos' ELSE 'encours' END, etat = 'no' WHERE client = ?2 AND idm = ?3"),
                     {montant, client, idm});
      const Rows restantes = tx.rawQuery(
          QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE facture = ? AND status = '5' AND idm = "
                         "? AND id_suc = ?"),
          {facture, idm, suc});
      if (restantes.value(0).value(QStringLiteral("n")).toInt() == 0)
        tx.rawUpdate(
            QStringLiteral("UPDATE journaliers SET status = '1', etat = 'no' WHERE facture = ? AND idm = ? "
                           "AND id_suc = ?"),
            {facture, idm, suc});
      return true;
    });
    if (!retiree) {
      if (dialogue) remplirCommande(dialogue, facture, fetchVentesData(facture));
      co_return;
    }
    const int vivantes =
        DatabaseService::instance()
            .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM journaliers WHERE facture = ? AND idm "
                                     "= ? AND id_suc = ? AND (status IS NULL OR CAST(status AS TEXT) "
                                     "<> '1')"),
                      {facture, idm, suc})
            .value(0)
            .value(QStringLiteral("n"))
            .toInt();
    if (vivantes > 0) {
      if (dialogue) {
        const Rows ventes = fetchVentesData(facture);
        if (ventes.isEmpty()) {
          dialogue->close();
          BarreMessage::montrer(this, QStringLiteral("Toutes les ventes de la facture ") + facture +
                                          QStringLiteral(" ont été supprimées"));
        } else {
          remplirCommande(dialogue, facture, ventes);
        }
      }
      BarreMessage::montrer(this, produit + QStringLiteral(" supprimé avec succès"));
      co_return;
    }
    BarreMessage::montrer(this, produit + QStringLiteral(" supprimé et commande annulée"), 4000,
                          theme::kOrangeAvertissement);
    if (dialogue) dialogue->close();
    _initializeDatabase();
    co_await envoiJournaliers();
  } catch (const std::exception& e) {
    if (self)
      BarreMessage::montrer(this, QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e), 4000,
                            theme::kRougeErreur);
  }
}

QCoro::Task<> JournaliersPage::envoiJournaliers() {
  QPointer<JournaliersPage> self(this);
  const QString idm = preference::texte("idm"), suc = preference::texte("idsuc");
  _envoi = true;
  _pile->setCurrentIndex(1);
  try {
    const QDate auj = horloge::maintenant().date();
    const Rows rows = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM journaliers WHERE idm = ? AND id_suc = ? AND date_operation >= ? AND "
                       "date_operation <= ?"),
        {idm, suc, journaliersPage::jour(auj.addDays(-3)), journaliersPage::jour(auj)});
    if (rows.isEmpty()) {
      qInfo().noquote() << QStringLiteral("Aucune donnée à synchroniser pour les avances!");
    } else {
      QJsonArray a;
      for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
      const ChampsFormulaire champs{
          {QStringLiteral("journaliers"), QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact))},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("idsuc"), suc}};
      ReponseServeur rep =
          co_await ServeurClient::instance().postFormulaire(kCheminEnvoi, champs, horloge::delaiMs(10000));
      if (!self) co_return;
      if (rep.statutHttp == 200) {
        if (!rep.lireJson())
          qInfo().noquote() << QStringLiteral("Envoi des paiements: réponse illisible");
        else if (serveur::status(rep.json))
          BarreMessage::montrer(
              this, QStringLiteral("Données journalières synchronisés en ligne avec succès !"), 4000);
        else
          qInfo().noquote() << serveur::message(rep.json);
      } else if (!rep.ok()) {
        qInfo().noquote() << QStringLiteral("Envoi des paiements: ") + rep.texteEchec();
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Envoi des paiements: ") + texteErreur(e);
  }
  if (!self) co_return;
  _envoi = false;
  _pile->setCurrentIndex(0);
  Q_EMIT envoiTermine();
}
