/*
 * Forecasts a workbook import of subscribers for one branch and runs it once the user confirms.
 * The constructor does the whole forecast: it fetches the subscribers already known for the
 * branch, has importAbonnes classify the rows against them, and draws the summary, one card per
 * row and the closing notes from that single result. confirmer() later passes the same rows and
 * branch id to the bulk insert, so what was previewed and what is imported come from the same
 * _rows. On success the dialog is accepted and importe carries the result to whoever opened it; on
 * failure it stays open for another try.
 */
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
    // A window 1000 high opens the dialog at 750 and caps it at 950. At 480 both products fall
    // under the floor (360 and 456), so both become 460.
    const int h = parent->window()->height();
    resize(560, std::max(460, h * 3 / 4));
    setMaximumHeight(std::max(460, h * 95 / 100));
  }
  setSizeGripEnabled(true);
  // What the import will write, counted as it will count it: refused rows and subscribers already
  // there (or met earlier in the workbook) make nothing.
  const QSet<QString> connus = importAbonnes::dejaEnregistres(_idSuc);
  // Totals and per-row verdicts are computed from the same connus set, so the counts in the
  // summary agree with the marks on the cards.
  const importAbonnes::Prevision prevue = importAbonnes::prevoir(_rows, connus);
  const QList<importAbonnes::Sort> sorts = importAbonnes::sorts(_rows, connus);
  _total = prevue.prestations;
  auto* l = new QVBoxLayout(this);
  l->addWidget(libelle::enveloppe(QStringLiteral("Aperçu de l'importation"), this, "titre"));
  auto* resume = libelle::enveloppe(
      QStringLiteral("Succursale : ") + nomSuccursale + QLatin1Char('\n') + QString::number(prevue.abonnes) +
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
  for (const QVariant& v : _rows) {
    const QVariantMap r = v.toMap();
    // lire and sorts.at take the zero-based rank, so both must come before the increment. The
    // badge and object name use the rank after it: the first row is read as 0 and shown as 1, in
    // "ligneImport_1". sorts must hold one verdict per row, in the order of _rows.
    const importAbonnes::LigneImport lu = importAbonnes::lire(r, rang);
    const importAbonnes::Sort sort = sorts.at(rang);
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
    // A refused row shows its cost and currency cells as typed, while an accepted or duplicate row
    // shows the values lire made of them, formatted as an amount.
    if (sort == importAbonnes::Sort::Refuse) {
      // The figures of a refused row would be guesses: the refusal says which cell to mend.
      if (!abonnementsApercuImportAbonnes::champ(r, "cout_unit_prestation").isEmpty())
        parts << abonnementsApercuImportAbonnes::champ(r, "cout_unit_prestation") + QLatin1Char(' ') +
                     abonnementsApercuImportAbonnes::champ(r, "devise");
    } else {
      // A blank cost cell, even one holding spaces, adds no amount here, so the parsed value is
      // not displayed as if the user had entered it.
      if (!abonnementsApercuImportAbonnes::champ(r, "cout_unit_prestation").trimmed().isEmpty())
        parts << montants::formatMontant(lu.cout, lu.devise).trimmed();
      parts << QStringLiteral("Nb prest: ") + QString::number(lu.lignes);
    }
    textes->addWidget(libelle::enveloppe(parts.join(QStringLiteral(" • ")), ligne, "discret"));
    if (sort == importAbonnes::Sort::Refuse) {
      auto* refus = libelle::enveloppe(QStringLiteral("Refusé : ") + lu.refus, ligne, "erreur");
      refus->setObjectName(QStringLiteral("refusImport"));
      textes->addWidget(refus);
    } else if (sort == importAbonnes::Sort::Doublon) {
      auto* doublon = libelle::enveloppe(QStringLiteral("Déjà enregistré : non importé"), ligne, "attention");
      doublon->setObjectName(QStringLiteral("doublonImport"));
      textes->addWidget(doublon);
    }
    h->addLayout(textes, 1);
    lp->addWidget(ligne);
  }
  lp->addStretch(1);
  defile->setWidget(porteur);
  l->addWidget(defile, 1);
  // Refusals and duplicates get separate sentences, and the note is left out altogether when both
  // counts are zero.
  QStringList notes;
  if (prevue.refuses > 0)
    notes << QString::number(prevue.refuses) +
                 QStringLiteral(" ligne(s) refusée(s) ne seront pas importées.");
  if (prevue.doublons > 0)
    notes << QString::number(prevue.doublons) +
                 QStringLiteral(" abonné(s) déjà enregistré(s) ne seront pas importés.");
  if (!notes.isEmpty()) {
    auto* note = libelle::enveloppe(notes.join(QLatin1Char('\n')), this, "attention");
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

// Runs the import in a coroutine started by the button. The dialog can be destroyed while the
// insert is awaited, so self is tested after the wait, on both the failure and the success path,
// before any member is touched.
QCoro::Task<> ApercuImportAbonnes::confirmer() {
  QPointer<ApercuImportAbonnes> self(this);
  // Drops a second call while an import is running. The flag is cleared on failure alone, so a
  // dialog whose import succeeded cannot import its rows again.
  if (_importation) co_return;
  _importation = true;
  _ok->setOccupe(true);
  // Declared outside the try so that the result is still in scope when it is emitted at the end.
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
  // The dialog is closed first, so slots of importe run with the preview already accepted.
  accept();
  Q_EMIT importe(r);
}
