#include "proforma/bon_imprimer_screen.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "proforma/bon_document.h"
#include "proforma/bon_elements.h"
#include "ui/avis.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"

ImprimerBonScreen::ImprimerBonScreen(QWidget* parent)
    : ImprimerBonScreen(std::nullopt, QStringLiteral("ImprimerBonScreen"), parent) {}

ImprimerBonScreen::ImprimerBonScreen(std::optional<Commande> commande, const QString& nom, QWidget* parent)
    : QWidget(parent), _commande(std::move(commande)) {
  setObjectName(nom);
  QVBoxLayout* corps = elementsBon::corpsImpression(this, nom, QStringLiteral("Impression Bon de Commande"),
                                                    QStringLiteral("texteImprimerBon"), 18);
  _imprimer = new BoutonOccupe(QStringLiteral("Imprimer"), this);
  elementsBon::boutonImpression(corps, _imprimer, QStringLiteral("imprimerBon"), "danger");
  corps->addSpacing(8);
  auto* retour = new QPushButton(QStringLiteral("Retour"), this);
  elementsBon::boutonImpression(corps, retour, QStringLiteral("retourImprimerBon"), "secondaire");
  for (QPushButton* bouton : {static_cast<QPushButton*>(_imprimer), retour}) {
    QFont fb = bouton->font();
    fb.setPointSize(18);
    bouton->setFont(fb);
  }

  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(_openPrintDialog(), QStringLiteral("Bon de commande : impression")); });
  connect(retour, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->replaceAll(QStringLiteral("BonEntreesScreen")); });
  clavier::premierFocus(this, _imprimer);
  clavier::actionPrincipale(this, _imprimer);
  clavier::retour(this, [retour] { retour->click(); });
  lancerTache(_openPrintDialog(), QStringLiteral("Bon de commande : impression"));
}

ImprimerBonScreen::~ImprimerBonScreen() = default;

QCoro::Task<> ImprimerBonScreen::_openPrintDialog() {
  // A second press while the dialog is open would stack two dialogs.
  if (_enCours) co_return;
  QPointer<ImprimerBonScreen> self(this);
  _enCours = true;
  _imprimer->setOccupe(true);
  const std::optional<Commande> commande = _commande;
  ConstructeurPdf constructeur = [commande](FormatPdf format) -> QCoro::Task<QByteArray> {
    auto& prefs = PreferencesStore::instance();
    // Read at each print: a reprint shows the order as it stands and the time of that print.
    const QString numero = commande ? commande->numero : prefs.texte(QStringLiteral("facture"));
    const QString fournisseur = commande ? commande->fournisseur : prefs.texte(QStringLiteral("fournisseur"));
    co_return co_await documentBon::document(numero, fournisseur, format);
  };
  try {
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::document);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur impression bon de commande : ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  if (!self) co_return;
  _enCours = false;
  _imprimer->setOccupe(false);
  ++_impressions;
  Q_EMIT impressionTerminee();
}

ImprimerBonEncoreScreen::ImprimerBonEncoreScreen(const QString& numero, const QString& fournisseur,
                                                 QWidget* parent)
    : ImprimerBonScreen(Commande{numero, fournisseur}, QStringLiteral("ImprimerBonEncoreScreen"), parent) {}
