#include "recus/cadre_impression.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace recusCadreImpression {
namespace {
QToolButton* icone(QWidget* parent, const QString& texte, const char* nom, const QString& info) {
  auto* b = bouton::outil(texte, info, parent, QString::fromLatin1(nom), "retour");
  b->setAccessibleName(info);
  return b;
}

}  // namespace
}  // namespace recusCadreImpression

CadreImpression::CadreImpression(const QString& nomObjet, QString titre, QString prefixe, QWidget* parent)
    : QWidget(parent), _titre(std::move(titre)), _prefixe(std::move(prefixe)) {
  setObjectName(nomObjet);
}

void CadreImpression::construire(const QList<std::pair<QString, QString>>& rangees,
                                 const std::optional<std::pair<QString, QString>>& total) {
  auto* racine = disposition::colonne(this, {});
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, _titre, &droite));
  QToolButton* icImprimer =
      recusCadreImpression::icone(this, QStringLiteral("🖨"), "iconeImprimer", QStringLiteral("Imprimer"));
  QToolButton* icPartager =
      recusCadreImpression::icone(this, QStringLiteral("⇪"), "iconePartager", QStringLiteral("Partager"));
  droite->addWidget(icImprimer);
  droite->addWidget(icPartager);
  connect(icImprimer, &QToolButton::clicked, this, &CadreImpression::montrerChoixFormat);
  connect(icPartager, &QToolButton::clicked, this, &CadreImpression::partagerTicket);

  auto* corps = disposition::colonne(nullptr, {16, 16, 16, 16}, 14);
  auto* carte = carte::cadre(this, QStringLiteral("recapitulatif"));
  auto* lc = disposition::colonne(carte, {16, 14, 16, 14}, 8);
  auto* titre = libelle::simple(_libelles.carte, carte);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPixelSize(16);
  titre->setFont(ft);
  lc->addWidget(titre);
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  lc->addWidget(filet);
  int rang = 0;
  for (const auto& [libelle, valeur] : rangees) {
    if (libelle.isEmpty()) {
      auto* regle = new QFrame(carte);
      regle->setFrameShape(QFrame::HLine);
      lc->addWidget(regle);
      continue;
    }
    auto* ligne = new QHBoxLayout;
    auto* g = libelle::simple(libelle, carte);
    QFont fg = g->font();
    fg.setWeight(QFont::DemiBold);
    g->setFont(fg);
    auto* d = libelle::simple(valeur, carte);
    d->setObjectName(QStringLiteral("valeur_%1").arg(rang++));
    d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->setWordWrap(true);
    d->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ligne->addWidget(g);
    ligne->addWidget(d, 1);
    lc->addLayout(ligne);
  }
  if (total) {
    auto* ligne = new QHBoxLayout;
    auto* g = libelle::simple(total->first, carte);
    auto* d = libelle::simple(total->second, carte);
    d->setObjectName(QStringLiteral("total"));
    d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* t : {g, d}) {
      QFont f = t->font();
      f.setBold(true);
      f.setPixelSize(16);
      t->setFont(f);
    }
    ligne->addWidget(g);
    ligne->addWidget(d, 1);
    lc->addLayout(ligne);
  }
  corps->addWidget(carte);

  auto* boutons = new QHBoxLayout;
  _reimprimer = bouton::simple(_libelles.reimprimer, this, "primaire", QStringLiteral("reimprimer"), 44);
  auto* partager =
      bouton::simple(QStringLiteral("⇪  Partager"), this, "secondaire", QStringLiteral("partager"), 44);
  boutons->addWidget(_reimprimer, 1);
  boutons->addWidget(partager, 1);
  corps->addLayout(boutons);
  corps->addStretch(1);
  racine->addLayout(corps, 1);
  connect(_reimprimer, &QPushButton::clicked, this, &CadreImpression::montrerChoixFormat);
  connect(partager, &QPushButton::clicked, this, &CadreImpression::partagerTicket);
  clavier::premierFocus(this, _reimprimer);
  clavier::retour(this);

  chargerInfos();
  // Every opening prints one A4 page, whatever was chosen on an earlier ticket.
  _format = QStringLiteral("a4");
}

void CadreImpression::chargerInfos() { _etat = cadreImpression::lireEtat(); }

void CadreImpression::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!_premierAffichage) return;
  _premierAffichage = false;
  // After the first frame, so the screen is seen before the printer is reached.
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), _titre); });
}

QCoro::Task<> CadreImpression::_imprimer() {
  if (_printing) co_return;
  QPointer<CadreImpression> self(this);
  _printing = true;
  if (_reimprimer) _reimprimer->setEnabled(false);
  const bool rouleau = _format == QLatin1String("thermique");
  try {
    OptionsImpression o;
    o.format = formatImpression(rouleau);
    o.nom = _prefixe + QString::number(horloge::epochMs());
    // Built inside the routed entry, once it has loaded the firm's receipt font sizes.
    ConstructeurPdf constructeur = [self, rouleau](FormatPdf) -> QCoro::Task<QByteArray> {
      if (!self) throw ErreurMeruva(QStringLiteral("écran fermé"));
      const QDateTime moment = horloge::maintenant();
      co_return rouleau ? self->pdfThermique(moment) : self->pdfA4(moment);
    };
    co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu, o);
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("Erreur impression: ") + texteErreur(ex);
    if (self)
      BarreMessage::montrer(this, QStringLiteral("Erreur impression: ") + texteErreur(ex), 4000,
                            QColor(0xC6, 0x28, 0x28));
  }
  if (!self) co_return;
  _printing = false;
  if (_reimprimer) _reimprimer->setEnabled(true);
}

FormatPdf CadreImpression::formatImpression(bool rouleau) const {
  return rouleau ? cadreImpression::formatRouleau() : cadreImpression::formatA4();
}

void CadreImpression::montrerChoixFormat() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueFormat"));
  d->setWindowTitle(QStringLiteral("Format d'impression"));
  d->setModal(true);
  d->setMinimumWidth(340);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* titre = libelle::simple(QStringLiteral("Format d'impression"), d);
  theme::marquer(titre, "role", QStringLiteral("titre"));
  l->addWidget(titre);
  auto* groupe = new QButtonGroup(d);
  QRadioButton* coche = nullptr;
  for (const auto& [texte, valeur, nom] : {std::tuple{_libelles.thermique, "thermique", "formatThermique"},
                                           std::tuple{QStringLiteral("Format A4"), "a4", "formatA4"}}) {
    auto* r = new QRadioButton(texte, d);
    r->setObjectName(QString::fromLatin1(nom));
    r->setChecked(_format == QLatin1String(valeur));
    if (r->isChecked()) coche = r;
    groupe->addButton(r);
    l->addWidget(r);
    const QString v = QString::fromLatin1(valeur);
    QPointer<CadreImpression> self(this);
    connect(r, &QRadioButton::toggled, d, [self, v](bool oui) {
      if (oui && self) self->_format = v;
    });
  }
  auto* bb = new QDialogButtonBox(d);
  QPushButton* annuler = bb->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  annuler->setObjectName(QStringLiteral("annulerFormat"));
  QPushButton* imprimer = bb->addButton(QStringLiteral("Imprimer"), QDialogButtonBox::AcceptRole);
  imprimer->setObjectName(QStringLiteral("imprimerFormat"));
  imprimer->setProperty("role", "primaire");
  l->addWidget(bb);
  connect(bb, &QDialogButtonBox::rejected, d, &QDialog::reject);
  QPointer<CadreImpression> self(this);
  connect(bb, &QDialogButtonBox::accepted, d, [d, self] {
    d->accept();
    if (self) lancerTache(self->_imprimer(), self->_titre);
  });
  clavier::premierFocus(d, coche ? static_cast<QWidget*>(coche) : imprimer);
  poserVoile(d);
  d->open();
}

void CadreImpression::partagerTicket() {
  const QString texte = textePartage(horloge::maintenant());
  if (partage::partagerTexte(Partage{QString(), _titre, texte}))
    Avis::info(QStringLiteral("Ticket copié : collez-le dans le message de votre choix."), 3000, window());
}
