#include "secteurs/abonnements/apercu_import_abonnes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace abonnementsApercuImportAbonnes {
namespace {
QString champ(const QVariantMap& l, const char* cle) { return l.value(QString::fromLatin1(cle)).toString(); }
}  // namespace
}  // namespace abonnementsApercuImportAbonnes

ApercuImportAbonnes::ApercuImportAbonnes(QVariantList rows, QString nomSuccursale, QString idSuc, bool entete,
                                         QWidget* parent)
    : QDialog(parent), _rows(std::move(rows)), _idSuc(std::move(idSuc)) {
  setObjectName(QStringLiteral("apercuImportAbonnes"));
  setWindowTitle(QStringLiteral("Aperçu de l'importation"));
  setModal(true);
  setMinimumWidth(520);
  // Opens at three quarters of the window's height; the user can stretch it to 95 %.
  if (parent) {
    const int h = parent->window()->height();
    resize(560, std::max(460, h * 3 / 4));
    setMaximumHeight(std::max(460, h * 95 / 100));
  }
  setSizeGripEnabled(true);
  for (const QVariant& v : _rows)
    if (!importAbonnes::refus(v.toMap())) _total += importAbonnes::nombreLignes(v.toMap());
  auto* l = new QVBoxLayout(this);
  l->addWidget(libelle::enveloppe(QStringLiteral("Aperçu de l'importation"), this, "titre"));
  auto* resume = libelle::enveloppe(
      QStringLiteral("Succursale : ") + nomSuccursale + QLatin1Char('\n') + QString::number(_rows.size()) +
          QStringLiteral(" abonné(s) • ") + QString::number(_total) +
          QStringLiteral(" prestation(s) à générer\n") +
          (entete ? QStringLiteral("En-tête reconnu") : QStringLiteral("Ordre des colonnes par défaut")),
      this);
  resume->setObjectName(QStringLiteral("resumeImport"));
  resume->setAlignment(Qt::AlignHCenter);
  l->addWidget(resume);
  auto* defile = defilement::zone(this, QStringLiteral("lignesImport"));
  auto* porteur = surface::fond(defile, "transparent");
  auto* lp = disposition::colonne(porteur, {0, 4, 0, 4}, 6);
  int rang = 0;
  int refusees = 0;
  for (const QVariant& v : _rows) {
    const QVariantMap r = v.toMap();
    ++rang;
    auto* ligne = carte::cadre(porteur, QStringLiteral("ligneImport_") + QString::number(rang));
    auto* h = disposition::ligne(ligne, {10, 6, 10, 6});
    auto* pastille = libelle::enveloppe(QString::number(rang), ligne, "badge");
    pastille->setAlignment(Qt::AlignCenter);
    pastille->setMinimumWidth(28);
    h->addWidget(pastille, 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    auto* nom = libelle::enveloppe(abonnementsApercuImportAbonnes::champ(r, "nom"), ligne);
    QFont f = nom->font();
    f.setWeight(QFont::DemiBold);
    nom->setFont(f);
    textes->addWidget(nom);
    QStringList parts;
    for (const char* cle : {"categorie", "telephone"})
      if (!abonnementsApercuImportAbonnes::champ(r, cle).isEmpty())
        parts << abonnementsApercuImportAbonnes::champ(r, cle);
    if (!abonnementsApercuImportAbonnes::champ(r, "cout_unit_prestation").isEmpty())
      parts << abonnementsApercuImportAbonnes::champ(r, "cout_unit_prestation") + QLatin1Char(' ') +
                   abonnementsApercuImportAbonnes::champ(r, "devise");
    parts << QStringLiteral("Nb prest: ") + QString::number(importAbonnes::nombreLignes(r));
    textes->addWidget(libelle::enveloppe(parts.join(QStringLiteral(" • ")), ligne, "discret"));
    if (const std::optional<QString> raison = importAbonnes::refus(r)) {
      ++refusees;
      auto* refus = libelle::enveloppe(QStringLiteral("Refusé : ") + *raison, ligne, "erreur");
      refus->setObjectName(QStringLiteral("refusImport"));
      textes->addWidget(refus);
    }
    h->addLayout(textes, 1);
    lp->addWidget(ligne);
  }
  lp->addStretch(1);
  defile->setWidget(porteur);
  l->addWidget(defile, 1);
  if (refusees > 0) {
    auto* note = libelle::enveloppe(
        QString::number(refusees) + QStringLiteral(" ligne(s) refusée(s) ne seront pas importées."), this,
        "attention");
    note->setObjectName(QStringLiteral("noteRefus"));
    l->addWidget(note);
  }
  _ok = bouton::regle(new BoutonOccupe(QStringLiteral("✓  Confirmer l'importation"), this), "primaire",
                      QStringLiteral("confirmerImport"));
  _ok->setTexteAttente(QStringLiteral("Importation..."));
  _ok->setMinimumHeight(44);
  connect(_ok, &QPushButton::clicked, this,
          [this] { lancerTache(confirmer(), QStringLiteral("Import d'abonnés")); });
  l->addWidget(_ok);
  clavier::retour(this);
  clavier::premierFocus(this, _ok);
}

QCoro::Task<> ApercuImportAbonnes::confirmer() {
  QPointer<ApercuImportAbonnes> self(this);
  if (_importation) co_return;
  _importation = true;
  _ok->setOccupe(true);
  importAbonnes::Resultat r;
  try {
    r = co_await importAbonnes::insertAbonnesBulk(_rows, _idSuc);
  } catch (const std::exception& e) {
    // Nothing was kept: the workbook may be imported again as it is.
    if (!self) co_return;
    _importation = false;
    _ok->setOccupe(false);
    Avis::erreur(QStringLiteral("Import impossible : ") + texteErreur(e), 5000, this);
    co_return;
  }
  if (!self) co_return;
  accept();
  Q_EMIT importe(r);
}
