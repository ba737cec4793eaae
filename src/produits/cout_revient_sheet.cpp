#include "produits/cout_revient_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace coutRevientSheet {
namespace {

// "2 000 000" as amounts are shown is read; an empty field is no charge.
double lireMontant(const QString& texte) { return lecteurNombre::lire(texte).value_or(0); }

}  // namespace
}  // namespace coutRevientSheet

_CoutRevientSheet::_CoutRevientSheet(QWidget* parent, QString barcode, QString devise, double pa,
                                     std::shared_ptr<QList<ChargeRevient>> charges)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      _barcode(std::move(barcode)),
      _devise(std::move(devise)),
      _pa(pa),
      _charges(std::move(charges)) {
  setObjectName(QStringLiteral("feuilleCoutRevient"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Composer le coût de revient"));
  auto* racine = disposition::colonne(this, {0, 0, 0, 16}, 8);

  auto* bande = surface::fondPeint(this, "barre");
  auto* lb = disposition::ligne(bande, {16, 10, 8, 10});
  lb->addWidget(libelle::simple(QStringLiteral("🧮"), bande));
  lb->addWidget(libelle::simple(QStringLiteral("Composer le coût de revient"), bande, "titre"), 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), bande,
                               QStringLiteral("fermerCoutRevient"));
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  lb->addWidget(fermer);
  racine->addWidget(bande);

  _attente = new Anneau(32, this);
  racine->addWidget(_attente, 0, Qt::AlignCenter);
  auto* defil = defilement::zone(this);
  _lignesZone = surface::fond(defil, "transparent");
  _lignesLayout = disposition::colonne(_lignesZone, {16, 4, 16, 4}, 8);
  _lignesLayout->addStretch();
  defil->setWidget(_lignesZone);
  racine->addWidget(defil, 1);

  auto* bas = disposition::ligne(nullptr, {16, 0, 16, 0});
  auto* ajouter =
      bouton::simple(QStringLiteral("+ Ajouter une charge"), this, "lien", QStringLiteral("ajouterCharge"));
  connect(ajouter, &QPushButton::clicked, this, &_CoutRevientSheet::_ajouter);
  bas->addWidget(ajouter);
  bas->addStretch();
  _total = libelle::simple({}, this);
  _total->setObjectName(QStringLiteral("totalCoutRevient"));
  police::gras(_total);
  bas->addWidget(_total);
  racine->addLayout(bas);

  _reporter = bouton::simple(QStringLiteral("✓ Reporter dans la fiche"), this, "primaire",
                             QStringLiteral("reporterCoutRevient"), 44);
  _reporter->setEnabled(false);
  connect(_reporter, &QPushButton::clicked, this,
          [this] { lancerTache(_valider(), QStringLiteral("Coût de revient")); });
  auto* lr = disposition::ligne(nullptr, {16, 0, 16, 0});
  lr->addWidget(_reporter);
  racine->addLayout(lr);

  clavier::actionPrincipale(this, _reporter);
  clavier::retour(this);
  majTotal();
  lancerTache(_charger(), QStringLiteral("Chargement du coût de revient"));
}

QCoro::Task<> _CoutRevientSheet::_charger() {
  QPointer<_CoutRevientSheet> self(this);
  if (!_barcode.isEmpty()) {
    QList<ChargeRevient> lues = co_await CoutRevientService::lire(_barcode);
    if (!self) co_return;
    _lignes = lues;
  } else if (_charges) {
    _lignes = *_charges;
  }
  if (_lignes.isEmpty() && _pa != 0)
    _lignes.append(ChargeRevient{QString(), QStringLiteral("Prix d'achat"), _pa});
  if (_lignes.isEmpty()) _lignes.append(ChargeRevient());
  _reconstruireControleurs();
  _chargement = false;
  _attente->hide();
  _reporter->setEnabled(true);
  majTotal();
  if (!_libelles.isEmpty()) _libelles.first()->setFocus();
  Q_EMIT charge();
}

void _CoutRevientSheet::_reconstruireControleurs() {
  while (_lignesLayout->count() > 1) {
    QLayoutItem* it = _lignesLayout->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  _libelles.clear();
  _montants.clear();
  for (int i = 0; i < _lignes.size(); ++i) _lignesLayout->insertWidget(i, ligneWidget(i));
}

QWidget* _CoutRevientSheet::ligneWidget(int rang) {
  auto* w = new QWidget(_lignesZone);
  w->setObjectName(QStringLiteral("ligneCharge"));
  auto* l = disposition::ligne(w, {});
  auto* libelle = new QLineEdit(_lignes[rang].libelle, w);
  libelle->setObjectName(QStringLiteral("libelleCharge"));
  libelle->setPlaceholderText(QStringLiteral("Transport, douane…"));
  libelle->setAccessibleName(QStringLiteral("Charge"));
  libelle->setToolTip(QStringLiteral("Charge"));
  l->addWidget(libelle, 3);
  auto* montant =
      new QLineEdit(_lignes[rang].montant == 0 ? QString() : montants::formatSaisi(_lignes[rang].montant), w);
  montant->setObjectName(QStringLiteral("montantCharge"));
  montant->setPlaceholderText(QStringLiteral("Montant (") + _devise + QStringLiteral(")"));
  montant->setAccessibleName(QStringLiteral("Montant"));
  montant->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9 .,\\x{00A0}\\x{202F}]*")), montant));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(montant, 2);
  auto* retirer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Retirer"), w,
                                QStringLiteral("retirerCharge"), "icone");
  l->addWidget(retirer);
  _libelles.append(libelle);
  _montants.append(montant);
  connect(montant, &QLineEdit::textEdited, this, [this, montant](const QString& t) {
    const int i = _montants.indexOf(montant);
    if (i >= 0) _majMontant(i, t);
  });
  connect(retirer, &QToolButton::clicked, this, [this, libelle] {
    const int i = _libelles.indexOf(libelle);
    if (i >= 0) _retirer(i);
  });
  return w;
}

void _CoutRevientSheet::_majMontant(int rang, const QString& texte) {
  _lignes[rang].montant = coutRevientSheet::lireMontant(texte);
  majTotal();
}

void _CoutRevientSheet::_ajouter() {
  // Labels live in their fields until validation.
  for (int i = 0; i < _lignes.size(); ++i) _lignes[i].libelle = _libelles[i]->text();
  _lignes.append(ChargeRevient());
  _reconstruireControleurs();
  _libelles.last()->setFocus();
  majTotal();
}

void _CoutRevientSheet::_retirer(int rang) {
  for (int i = 0; i < _lignes.size(); ++i) _lignes[i].libelle = _libelles[i]->text();
  _lignes.removeAt(rang);
  if (_lignes.isEmpty()) _lignes.append(ChargeRevient());
  _reconstruireControleurs();
  majTotal();
}

void _CoutRevientSheet::majTotal() {
  _total->setText(QStringLiteral("Total : ") +
                  montants::formatSaisi(CoutRevientService::total(_lignes), _devise));
}

QCoro::Task<> _CoutRevientSheet::_valider() {
  if (_enregistrement || _chargement) co_return;
  // The total shown reads leniently as the user types; what is kept must be an amount.
  QString refus;
  for (int i = 0; i < _lignes.size(); ++i)
    if (const std::optional<double> m =
            erreurChamp::lireMontant(_montants[i], QStringLiteral("Montant"), &refus))
      _lignes[i].montant = *m;
  // The line is narrow: its mark shows which, the notice says why.
  if (!refus.isEmpty()) {
    Avis::erreur(refus, 5000, window());
    co_return;
  }
  QPointer<_CoutRevientSheet> self(this);
  _enregistrement = true;
  _reporter->setEnabled(false);
  _reporter->setText(QStringLiteral("Enregistrement…"));
  for (int i = 0; i < _lignes.size(); ++i) _lignes[i].libelle = _libelles[i]->text();
  const double total = CoutRevientService::total(_lignes);
  if (!_barcode.isEmpty()) {
    QString echec;
    try {
      co_await CoutRevientService::enregistrer(_barcode, _lignes);
    } catch (const std::exception& e) {
      echec = QString::fromUtf8(e.what());
      if (const auto* m = dynamic_cast<const ErreurMeruva*>(&e)) echec = m->message();
    }
    if (!self) co_return;
    // A failed save is said, never closed as if saved.
    if (!echec.isEmpty()) {
      qInfo().noquote() << QStringLiteral("❌ Erreur enregistrement charges: ") + echec;
      Avis::erreur(QStringLiteral("Erreur: ") + echec, 5000, window());
      _enregistrement = false;
      _reporter->setEnabled(true);
      _reporter->setText(QStringLiteral("✓ Reporter dans la fiche"));
      co_return;
    }
  } else if (_charges) {
    QList<ChargeRevient> gardees;
    for (const ChargeRevient& l : _lignes)
      if (!l.libelle.trimmed().isEmpty() || l.montant != 0) gardees.append(l);
    *_charges = gardees;
  }
  Q_EMIT totalReporte(total);
  accept();
}

_CoutRevientSheet* ouvrirCoutRevient(QWidget* parent, const QString& barcode, const QString& devise,
                                     double pa, std::shared_ptr<QList<ChargeRevient>> charges,
                                     std::function<void(double)> surTotal) {
  auto* f = new _CoutRevientSheet(parent, barcode, devise, pa, std::move(charges));
  QObject::connect(f, &_CoutRevientSheet::totalReporte, parent, [surTotal](double t) {
    if (surTotal) surTotal(t);
  });
  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    const int w = std::min(fenetre->width(), 640);
    const int h = std::min(fenetre->height() * 88 / 100, 460);
    poserEnBas(f, fenetre, QSize(w, h));
  }
  poserVoile(f);
  f->open();
  return f;
}
