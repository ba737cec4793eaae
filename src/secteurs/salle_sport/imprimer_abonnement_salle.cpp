/*
 * Shows one subscription payment as a card of labelled rows, prints its receipt and shares it as
 * text. The constructor builds the widgets from the raw payment map and defers _init, which
 * completes _e, selects A4 and starts the first print on a later turn of the event loop. Later
 * prints pass through montrerChoixFormat, whose radio buttons write _format before _imprimer reads
 * it. _impression acts as the lock between prints, raised before the PDF is built and lowered once
 * the printing task has ended or failed.
 */
#include "secteurs/salle_sport/imprimer_abonnement_salle.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace imprimerAbonnementSalle {
namespace {
const QString kTache = QStringLiteral("Reçu d'abonnement");

// The visible text is a lone pictogram, so the help text doubles as the accessible name that a
// screen reader announces.
QToolButton* boutonBarre(QWidget* parent, const char* nom, const QString& texte, const QString& aide) {
  auto* b = bouton::outil(texte, aide, parent, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}
}  // namespace
}  // namespace imprimerAbonnementSalle

// While the widgets are built, _e holds nothing but the payment map, which is what
// recuSalle::lignes reads. Rows that needed the other inputs could not be filled here, because
// _init loads them later.
ImprimerAbonnementSalle::ImprimerAbonnementSalle(QVariantMap paiement, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImprimerAbonnementSalle"));
  setAutoFillBackground(true);
  _e.paiement = std::move(paiement);
  auto* racine = disposition::colonne(this, {}, 0);
  // barreTitre sets this pointer to the layout that receives the two tool buttons, so it must run
  // before they are added.
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Reçu d'abonnement"), &droite));
  auto* imprimer = imprimerAbonnementSalle::boutonBarre(this, "imprimerRecu", QStringLiteral("🖨"),
                                                        QStringLiteral("Imprimer"));
  connect(imprimer, &QToolButton::clicked, this, [this] { montrerChoixFormat(); });
  droite->addWidget(imprimer);
  auto* partager = imprimerAbonnementSalle::boutonBarre(this, "partagerRecu", QStringLiteral("⇪"),
                                                        QStringLiteral("Partager"));
  connect(partager, &QToolButton::clicked, this, &ImprimerAbonnementSalle::_partager);
  droite->addWidget(partager);

  auto* defile = defilement::zone(this);
  auto* porteur = new QWidget(defile);
  auto* corps = disposition::colonne(porteur, {16, 16, 16, 16}, 14);
  auto* carte = carte::cadre(porteur, QStringLiteral("detailPaiement"));
  carte->setMinimumWidth(420);
  carte->setMaximumWidth(640);
  auto* lc = disposition::colonne(carte, {18, 16, 18, 16});
  auto* titre = libelle::enveloppe(QStringLiteral("Détail du paiement"), carte);
  QFont ft = titre->font();
  ft.setPixelSize(20);
  ft.setBold(true);
  titre->setFont(ft);
  lc->addWidget(titre);
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  lc->addWidget(filet);
  for (const auto& [libelle, valeur] : recuSalle::lignes(_e.paiement)) {
    auto* rangee = new QHBoxLayout;
    auto* l = libelle::enveloppe(libelle + QStringLiteral(" :"), carte);
    QFont fl = l->font();
    fl.setWeight(QFont::DemiBold);
    l->setFont(fl);
    rangee->addWidget(l);
    auto* v = libelle::enveloppe(valeur, carte);
    // The name follows the label: a row labelled "Mode" would hold its value in "valeur_Mode", so
    // rewording a label also renames the widget.
    v->setObjectName(QStringLiteral("valeur_") + libelle);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rangee->addWidget(v, 1);
    lc->addLayout(rangee);
  }
  corps->addWidget(carte, 0, Qt::AlignHCenter);
  auto* boutons = new QHBoxLayout;
  _reimprimer = bouton::simple(QStringLiteral("🖨  Réimprimer"), porteur, "primaire",
                               QStringLiteral("reimprimer"), 44);
  connect(_reimprimer, &QPushButton::clicked, this, [this] { montrerChoixFormat(); });
  auto* partage =
      bouton::simple(QStringLiteral("⇪  Partager"), porteur, "succes", QStringLiteral("partager"), 44);
  connect(partage, &QPushButton::clicked, this, &ImprimerAbonnementSalle::_partager);
  boutons->addWidget(_reimprimer, 1);
  boutons->addWidget(partage, 1);
  auto* cadreBoutons = new QWidget(porteur);
  cadreBoutons->setMinimumWidth(420);
  cadreBoutons->setMaximumWidth(640);
  cadreBoutons->setLayout(boutons);
  boutons->setContentsMargins(0, 0, 0, 0);
  corps->addWidget(cadreBoutons, 0, Qt::AlignHCenter);
  corps->addStretch(1);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);
  clavier::retour(this);
  clavier::actionPrincipale(this, _reimprimer);
  clavier::premierFocus(this, _reimprimer);
  // With this as context, the call is dropped if the screen is destroyed before the event loop
  // runs again.
  QTimer::singleShot(0, this, &ImprimerAbonnementSalle::_init);
}

// A missing "paiement" argument gives an empty map, and the screen still opens.
QWidget* ImprimerAbonnementSalle::depuisArguments(const QVariantMap& args) {
  return new ImprimerAbonnementSalle(args.value(QStringLiteral("paiement")).toMap());
}

void ImprimerAbonnementSalle::_init() {
  const QVariantMap paiement = _e.paiement;
  _e = EntreesRecuSalle::lire(paiement);
  // Printed once by itself on A4, after the screen has shown its first frame.
  _format = QStringLiteral("a4");
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), imprimerAbonnementSalle::kTache); });
}

// Writes the flag and the button together so they cannot disagree. The tool bar button stays
// enabled; the test at the top of _imprimer stops a second print from there.
void ImprimerAbonnementSalle::_setImpression(bool oui) {
  _impression = oui;
  _reimprimer->setEnabled(!oui);
}

// Returns at once, since open() does not wait for the answer. The dialog deletes itself on
// closing, so a caller must not use the pointer after that.
QDialog* ImprimerAbonnementSalle::montrerChoixFormat() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("formatImpression"));
  d->setWindowTitle(QStringLiteral("Format d'impression"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(340);
  auto* l = disposition::colonne(d, {22, 18, 22, 16}, 10);
  auto* titre = libelle::enveloppe(QStringLiteral("Format d'impression"), d, "titre");
  l->addWidget(titre);
  auto* groupe = new QButtonGroup(d);
  // The dialog belongs to the window, not to this screen, and may outlive it; its handlers test
  // this pointer first.
  QPointer<ImprimerAbonnementSalle> self(this);
  for (const auto& [valeur, libelle] :
       {std::pair{QStringLiteral("thermique"), QStringLiteral("Format Thermique (58mm)")},
        std::pair{QStringLiteral("a4"), QStringLiteral("Format A4")}}) {
    auto* r = new QRadioButton(libelle, d);
    r->setObjectName(QStringLiteral("format_") + valeur);
    // Checked before toggled is connected, so showing the current format does not write it back.
    r->setChecked(_format == valeur);
    groupe->addButton(r);
    l->addWidget(r);
    // Kept for the later prints of this screen, even when the dialog is cancelled.
    connect(r, &QRadioButton::toggled, this, [self, v = valeur](bool coche) {
      // Changing the choice fires toggled twice. Going from A4 to thermal sends false from the A4
      // button and true from the other, and just the second stores "thermique".
      if (coche && self) self->_format = v;
    });
  }
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(QStringLiteral("Imprimer"), d, "primaire", QStringLiteral("imprimer"));
  ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, d, [d, self] {
    d->accept();
    if (self) lancerTache(self->_imprimer(), imprimerAbonnementSalle::kTache);
  });
  clavier::retour(d);
  clavier::premierFocus(d, ok);
  poserVoile(d);
  d->open();
  return d;
}

QCoro::Task<> ImprimerAbonnementSalle::_imprimer() {
  // A call made during a print ends here without emitting imprime.
  if (_impression) co_return;
  QPointer<ImprimerAbonnementSalle> self(this);
  _setImpression(true);
  try {
    // The print time goes into a copy, so _e keeps the inputs as _init read them.
    EntreesRecuSalle e = _e;
    e.moment = horloge::maintenant();
    const bool rouleau = _format == QLatin1String("thermique");
    const double largeur = LargeurTicket::largeurPdfOu(recuSalle::kLargeurRouleauDefaut);
    const QByteArray pdf = rouleau ? recuSalle::pdfThermique(e, largeur) : recuSalle::pdfA4(e);
    // The bytes are already built for the chosen format, so the page format passed to this
    // callback is ignored.
    ConstructeurPdf c = [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
    OptionsImpression o;
    o.nom = QStringLiteral("Recu_abonnement_") + QString::number(horloge::epochMs());
    // The roll page takes the same width that pdfThermique was given, so page and content agree.
    // A4 keeps the default format of the options.
    if (rouleau) {
      o.format = FormatPdf::rouleau(largeur);
      o.format.hauteur = recuSalle::kHauteurRouleau;
    }
    co_await ImpressionRoutee::layoutPdf(std::move(c), UsageImpression::recu, o);
  } catch (const std::exception& ex) {
    if (self && self->isVisible())
      Avis::erreur(QStringLiteral("Erreur impression: ") + texteErreur(ex), Avis::kDureeLongueMs, window());
  }
  // The screen may have been destroyed during the wait; no member can be touched before this test.
  if (!self) co_return;
  _setImpression(false);
  Q_EMIT imprime();
}

void ImprimerAbonnementSalle::_partager() {
  partage::partagerTexte({QString(), QString(), recuSalle::textePartage(_e)});
}
