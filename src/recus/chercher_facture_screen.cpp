#include "recus/chercher_facture_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "recus/elements_historique.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace eh = elementsHistorique;

namespace {
QLabel* ligneInfoFacture(const QString& libelle, const QString& valeur, QWidget* parent) {
  return libelle::simple(libelle + QStringLiteral(" : ") + (valeur.isEmpty() ? QStringLiteral("—") : valeur),
                         parent);
}

// A dialog that rises from the bottom of the screen's window.
void placerEnBasFacture(QDialog* d, QWidget* ecran) {
  const QWidget* fen = ecran->window();
  const int largeur = std::min(fen->width(), 560);
  d->setFixedWidth(largeur);
  d->adjustSize();
  d->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - d->height())));
}
}  // namespace

ChercherFactureScreen::ChercherFactureScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChercherFactureScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = eh::barre(this, QStringLiteral("Chercher une facture"), nullptr);
  barre->findChild<QLabel*>(QStringLiteral("sousTitre"))->hide();
  static_cast<QHBoxLayout*>(barre->layout())
      ->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  racine->addWidget(barre);

  auto* centre = disposition::colonne(nullptr, {24, 24, 24, 24}, 12);
  centre->addStretch(1);
  auto* icone = libelle::simple(QStringLiteral("▣"), this, "accent");
  QFont grand = icone->font();
  grand.setPointSize(64);
  icone->setFont(grand);
  icone->setAlignment(Qt::AlignCenter);
  centre->addWidget(icone);
  auto* titre = libelle::simple(QStringLiteral("Scanner le QR code\nd'une facture"), this, "titre");
  titre->setAlignment(Qt::AlignCenter);
  centre->addWidget(titre);
  auto* aide = libelle::simple(
      QStringLiteral("Pointez la caméra vers le code QR\nde la facture pour vérifier et réimprimer."), this,
      "discret");
  aide->setAlignment(Qt::AlignCenter);
  centre->addWidget(aide);
  _scan = libelle::simple(QString(), this, "petit");
  _scan->setObjectName(QStringLiteral("dernierScan"));
  _scan->setAlignment(Qt::AlignCenter);
  _scan->setWordWrap(true);
  centre->addWidget(_scan);
  _scanner =
      bouton::simple(QStringLiteral("Scanner le QR code"), this, "primaire", QStringLiteral("scanner"));
  _scanner->setMinimumWidth(260);
  centre->addWidget(_scanner, 0, Qt::AlignHCenter);
  _anneau = new Anneau(32, this);
  centre->addWidget(_anneau, 0, Qt::AlignHCenter);
  centre->addStretch(2);
  racine->addLayout(centre, 1);
  connect(_scanner, &QPushButton::clicked, this,
          [this] { lancerTache(ouvrirScanner(), QStringLiteral("Chercher une facture")); });

  clavier::premierFocus(this, _scanner);
  clavier::actionPrincipale(this, _scanner);
  clavier::retour(this);
  chargerPrefs();
  majEtat();
}

void ChercherFactureScreen::chargerPrefs() {
  _internetOnly = PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
}

void ChercherFactureScreen::majEtat() {
  _scan->setVisible(!_dernierScan.isEmpty());
  _scan->setText(QStringLiteral("Dernier scan : ") + _dernierScan);
  _scanner->setVisible(!_occupe);
  _anneau->setVisible(_occupe);
}

QCoro::Task<> ChercherFactureScreen::ouvrirScanner() {
  QPointer<ChercherFactureScreen> self(this);
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  // The wait ends inside the scanner page's destruction, perhaps the whole window's: the search and
  // its dialog wait for the event loop, and only if this screen outlived the page.
  if (!self || lu.toString().isEmpty()) co_return;
  const bool vivant = co_await attendreTantQueVit(this, std::chrono::milliseconds(0));
  if (!vivant || !self) co_return;
  _dernierScan = lu.toString();
  _occupe = true;
  majEtat();
  co_await rechercherFacture(_dernierScan);
  if (!self) co_return;
  _occupe = false;
  majEtat();
}

QCoro::Task<> ChercherFactureScreen::rechercherFacture(QString scan) {
  QPointer<ChercherFactureScreen> self(this);
  const QString numero = chercherFacture::numeroDepuisScan(scan);
  try {
    FactureTrouvee f;
    if (_internetOnly == QLatin1String("oui")) {
      f = co_await chercherFacture::chercherEnLigne(numero, _idm);
    } else {
      const auto trouvee = chercherFacture::chercherLocal(
          numero, _idm, PreferencesStore::instance().texte(QStringLiteral("idsuc")));
      if (!trouvee) {
        montrerMessageErreur(QStringLiteral("Facture introuvable ou déjà annulée"));
        co_return;
      }
      f = *trouvee;
    }
    if (self) montrerResultat(f);
  } catch (const FactureRefusee& e) {
    if (self) montrerMessageErreur(e.message());
  } catch (const std::exception& e) {
    if (self) montrerMessageErreur(QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

void ChercherFactureScreen::montrerResultat(const FactureTrouvee& f) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("resultatFacture"));
  d->setWindowTitle(QStringLiteral("Facture trouvée"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* feuille = surface::cadre(d, "feuille");
  auto* externe = disposition::colonne(d, {});
  externe->addWidget(feuille);
  auto* l = disposition::colonne(feuille, {20, 16, 20, 20}, 8);
  auto* tete = new QHBoxLayout;
  tete->addWidget(libelle::simple(QStringLiteral("✔"), feuille, "succes"));
  auto* titres = new QVBoxLayout;
  titres->addWidget(libelle::simple(QStringLiteral("Facture trouvée"), feuille, "titre"));
  auto* numero = libelle::simple(QStringLiteral("N° ") + f.facture, feuille, "discret");
  numero->setObjectName(QStringLiteral("numero"));
  titres->addWidget(numero);
  tete->addLayout(titres, 1);
  l->addLayout(tete);
  auto* client = ligneInfoFacture(QStringLiteral("Client"), f.client, feuille);
  client->setObjectName(QStringLiteral("client"));
  l->addWidget(client);
  auto* date = ligneInfoFacture(QStringLiteral("Date"), f.dateOperation, feuille);
  date->setObjectName(QStringLiteral("date"));
  l->addWidget(date);
  l->addWidget(libelle::simple(QStringLiteral("Total"), feuille, "sous-titre"));
  QStringList totaux;
  for (const auto& [devise, montant] : f.totaux) totaux << montants::formatDeviseDevant(montant, devise);
  auto* lignesTotaux = libelle::simple(totaux.join(QLatin1Char('\n')), feuille);
  lignesTotaux->setObjectName(QStringLiteral("totaux"));
  l->addWidget(lignesTotaux);
  auto* reimprimer = bouton::simple(QStringLiteral("Réimprimer la facture"), feuille, "primaire",
                                    QStringLiteral("reimprimer"));
  l->addWidget(reimprimer);
  connect(reimprimer, &QPushButton::clicked, this, [this, d, f] {
    d->close();
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("ImprimerVentesEncoreScreen"), {{QStringLiteral("facture"), f.facture},
                                                               {QStringLiteral("date"), f.dateOperation},
                                                               {QStringLiteral("client"), f.client},
                                                               {QStringLiteral("succursale"), f.idSuc}});
  });
  clavier::actionPrincipale(d, reimprimer);
  clavier::retour(d);
  poserVoile(d);
  placerEnBasFacture(d, this);
  d->open();
}

void ChercherFactureScreen::montrerMessageErreur(const QString& message) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("erreurFacture"));
  d->setWindowTitle(QStringLiteral("Facture introuvable"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("⚠ Facture introuvable"), d, "erreur"));
  auto* texte = libelle::simple(message, d);
  texte->setObjectName(QStringLiteral("message"));
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, ok);
  clavier::retour(d);
  poserVoile(d);
  d->open();
}
