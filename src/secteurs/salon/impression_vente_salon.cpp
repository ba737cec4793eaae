#include "secteurs/salon/impression_vente_salon.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/format_pdf.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/partage.h"

namespace {
namespace lv = ligneVenteSalon;
}  // namespace

namespace impressionVenteSalon {
namespace {
const QString kTache = QStringLiteral("Reçu du salon");

void detail(QVBoxLayout* l, QWidget* parent, const QString& libelle, const QString& valeur,
            bool isTotal = false) {
  auto* rangee = new QHBoxLayout;
  auto* g = cadreSalon::libelle(libelle, nullptr, parent);
  QFont fg = g->font();
  fg.setWeight(isTotal ? QFont::Bold : QFont::DemiBold);
  g->setFont(fg);
  auto* d = cadreSalon::libelle(valeur, nullptr, parent);
  d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont fd = d->font();
  fd.setPixelSize(isTotal ? 18 : 14);
  fd.setBold(isTotal);
  d->setFont(fd);
  if (isTotal) d->setObjectName(QStringLiteral("total"));
  rangee->addWidget(g);
  rangee->addWidget(d, 1);
  l->addLayout(rangee);
}

// A builder giving the bytes made before, whatever page it is offered.
ConstructeurPdf constructeur(QByteArray pdf) {
  return [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
}

QToolButton* icone(QWidget* parent, const QString& texte, const char* nom, const QString& info) {
  auto* b = bouton::outil(texte, info, parent, QString::fromLatin1(nom));
  b->setAccessibleName(info);
  return b;
}
}  // namespace
}  // namespace impressionVenteSalon

ImpressionVenteSalon::ImpressionVenteSalon(Row ligne, QWidget* parent)
    : QWidget(parent), _ligne(std::move(ligne)) {
  setObjectName(QStringLiteral("ImpressionVenteSalon"));
  auto* racine = disposition::colonne(this, {});
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Facture"), &droite));
  QToolButton* icImprimer =
      impressionVenteSalon::icone(this, QStringLiteral("🖨"), "iconeImprimer", QStringLiteral("Imprimer"));
  QToolButton* icPartager =
      impressionVenteSalon::icone(this, QStringLiteral("⇪"), "iconePartager", QStringLiteral("Partager"));
  droite->addWidget(icImprimer);
  droite->addWidget(icPartager);
  connect(icImprimer, &QToolButton::clicked, this, &ImpressionVenteSalon::montrerChoixFormat);
  connect(icPartager, &QToolButton::clicked, this, &ImpressionVenteSalon::partagerTicket);

  auto* corps = disposition::colonne(nullptr, {16, 16, 16, 16});
  auto* carte = carte::cadre(this);
  auto* lc = disposition::colonne(carte, {16, 14, 16, 14});
  auto* titre = cadreSalon::libelle(QStringLiteral("Détail"), "titre", carte);
  lc->addWidget(titre);
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  lc->addWidget(filet);
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Service :"),
                               salonDonnees::texte(_ligne, lv::kProduit));
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Catégorie :"),
                               salonDonnees::texte(_ligne, lv::kCategorie));
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Coiffeur :"),
                               salonDonnees::texte(_ligne, lv::kServeur));
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Quantité :"), recuSalon::quantite(_ligne));
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Prix unitaire :"),
                               recuSalon::montantLigne(_ligne, lv::kPv));
  if (recuSalon::aRemise(_ligne))
    impressionVenteSalon::detail(lc, carte, QStringLiteral("Remise :"),
                                 QStringLiteral("-") + recuSalon::montantLigne(_ligne, lv::kRemise));
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Mode paiement :"),
                               salonDonnees::texte(_ligne, lv::kModePaiement));
  auto* filet2 = new QFrame(carte);
  filet2->setFrameShape(QFrame::HLine);
  lc->addWidget(filet2);
  impressionVenteSalon::detail(lc, carte, QStringLiteral("Total :"), recuSalon::montantNet(_ligne), true);
  corps->addWidget(carte);

  auto* boutons = new QHBoxLayout;
  _imprimerBouton = bouton::simple(QStringLiteral("🖨  Imprimer / Réimprimer"), this, "primaire",
                                   QStringLiteral("imprimer"));
  auto* partager =
      bouton::simple(QStringLiteral("⇪  Partager"), this, "secondaire", QStringLiteral("partager"));
  boutons->addWidget(_imprimerBouton, 1);
  boutons->addWidget(partager, 1);
  corps->addLayout(boutons);
  corps->addStretch(1);
  racine->addLayout(corps, 1);
  connect(_imprimerBouton, &QPushButton::clicked, this, &ImpressionVenteSalon::montrerChoixFormat);
  connect(partager, &QPushButton::clicked, this, &ImpressionVenteSalon::partagerTicket);

  chargerInfos();
  // The automatic print of the opening is an A4 page.
  _format = QStringLiteral("a4");
}

void ImpressionVenteSalon::chargerInfos() {
  const PreferencesStore& p = PreferencesStore::instance();
  _infos.ligne = _ligne;
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Salon de coiffure"),
                                                         .adresse = QStringLiteral("Adresse non définie"),
                                                         .telephone = QStringLiteral("Non disponible")});
  _infos.entreprise = firme.entreprise;
  _infos.adresse = firme.adresse;
  _infos.telephone = firme.telephone;
  _infos.mention = p.texte(QStringLiteral("mention_facture"));
  _infos.meruva = p.texte(QStringLiteral("meruva"));
  _infos.logo = recuSalon::_loadLogo();
}

EntreesRecuSalon ImpressionVenteSalon::entrees() const {
  EntreesRecuSalon e = _infos;
  e.moment = horloge::maintenant();
  return e;
}

void ImpressionVenteSalon::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!_premierAffichage) return;
  _premierAffichage = false;
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), impressionVenteSalon::kTache); });
}

QCoro::Task<> ImpressionVenteSalon::_imprimer() {
  if (_printing) co_return;
  QPointer<ImpressionVenteSalon> self(this);
  _printing = true;
  _imprimerBouton->setEnabled(false);
  try {
    const EntreesRecuSalon e = entrees();
    const QByteArray pdf =
        _format == QLatin1String("thermique")
            ? recuSalon::_createPdfThermique(
                  e, LargeurTicket::largeurPdfOu(recuSalon::kLargeurDefautMm * kPointsParMm))
            : recuSalon::_createPdfA4(e);
    OptionsImpression o;
    o.nom = QStringLiteral("Ticket_Service_") + QString::number(horloge::epochMs());
    co_await ImpressionRoutee::layoutPdf(impressionVenteSalon::constructeur(pdf), UsageImpression::recu, o);
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("Erreur impression: ") + texteErreur(ex);
    if (self) cadreSalon::message(this, QStringLiteral("Erreur impression : ") + texteErreur(ex), true);
  }
  if (!self) co_return;
  _printing = false;
  _imprimerBouton->setEnabled(true);
}

void ImpressionVenteSalon::montrerChoixFormat() {
  QVBoxLayout* l = nullptr;
  QDialog* d =
      cadreSalon::dialogue(this, QStringLiteral("dialogueFormat"), QStringLiteral("Format d'impression"), &l);
  auto* groupe = new QButtonGroup(d);
  for (const auto& [texte, valeur, nom] :
       {std::tuple{"Format Thermique (80mm)", "thermique", "formatThermique"},
        std::tuple{"Format A4", "a4", "formatA4"}}) {
    auto* r = new QRadioButton(QString::fromUtf8(texte), d);
    r->setObjectName(QString::fromLatin1(nom));
    r->setChecked(_format == QLatin1String(valeur));
    groupe->addButton(r);
    l->addWidget(r);
    const QString v = QString::fromLatin1(valeur);
    connect(r, &QRadioButton::toggled, this, [this, v](bool oui) {
      if (oui) _format = v;
    });
  }
  QPushButton* ok = cadreSalon::boutons(d, l, QStringLiteral("Imprimer"), "imprimerFormat", "primaire");
  connect(ok, &QPushButton::clicked, this, [this, d] {
    d->accept();
    lancerTache(_imprimer(), impressionVenteSalon::kTache);
  });
  d->open();
}

void ImpressionVenteSalon::partagerTicket() {
  const QString texte = recuSalon::messageTicket(_ligne, horloge::maintenant());
  const QString chemin = copieTravail::ecrireSous(texte.toUtf8(), QStringLiteral("ticket_service.txt"));
  if (chemin.isEmpty()) {
    cadreSalon::message(this, QStringLiteral("Erreur lors du partage: écriture impossible"), true);
    return;
  }
  if (!partage::partager({chemin, QStringLiteral("Ticket de service"), texte}))
    cadreSalon::message(this, QStringLiteral("Erreur lors du partage: partage impossible"), true);
}
