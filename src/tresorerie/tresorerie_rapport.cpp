// The statement sheet of the treasury page and what is done with the document.
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include "core/preference.h"

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/tresorerie_comptes_page.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace et = elementsTreso;

// Asks for an account, a period and a branch, builds the treasury statement as a PDF, then offers
// to show, save or share it. This structure is the state shared between the sheet's fields, which
// write into it, and _actionRapport, which reads it and leaves the finished bytes in `pdf`. It is
// held by shared_ptr so that it outlives the sheet: _ouvrirRapport reads `pdf` after closing and
// hands it to _optionsPdf. The sheet stays open while the action answers false, so the user can
// correct the dates or the account.
struct FormRapportTreso {
  QString compteIu;
  std::shared_ptr<QDate> debut;
  std::shared_ptr<QDate> fin;
  QString idSuc;
  QString nomSuc;
  QByteArray pdf;
};

namespace {
// A share keeps its plain name: each goes in a folder of its own, which only the owner can read.
QString dossierTemporaireTreso() {
  const QString dossier = QDir(chemins::dossierDonnees()).filePath(QStringLiteral("temp"));
  QDir().mkpath(dossier);
  QFile::setPermissions(dossier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dossier;
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failure at any
// step leaves an existing file of that name untouched. A short write counts as a failure. `erreur`
// is filled only on failure, and only if given.
bool ecrireFichierTreso(const QString& chemin, const QByteArray& octets, QString* erreur = nullptr) {
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit()) {
    if (erreur) *erreur = f.errorString();
    return false;
  }
  return true;
}
// Does nothing when the page has no navigator.
void ouvrirLecteurTreso(QWidget* page, const QString& chemin) {
  if (auto* nav = Navigateur::de(page))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

// "Rapport généré": the button pressed goes to `choix` (1 show, 2 save, 3 share).
QDialog* dialogueSortieTreso(QWidget* page, std::shared_ptr<int> choix) {
  auto* d = new QDialog(page->window());
  d->setObjectName(QStringLiteral("RapportGenere"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  l->addWidget(libelle::enveloppe(QStringLiteral("Rapport généré"), d, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Que souhaitez-vous faire ?"), d));
  const struct {
    int code;
    const char* nom;
    const char* libelle;
    QColor couleur;
  } boutons[] = {{1, "afficher", "👁  Afficher", QColor(0x15, 0x65, 0xC0)},
                 {2, "sauvegarder", "💾  Sauvegarder", QColor(0xB3, 0x4A, 0x00)},
                 {3, "partager", "⤴  Partager", QColor(0x2E, 0x7D, 0x32)}};
  for (const auto& b : boutons) {
    auto* bouton = new et::BoutonAction(QString::fromUtf8(b.libelle), b.couleur, d);
    bouton->setObjectName(QString::fromLatin1(b.nom));
    // The code is copied into the handler because the table of buttons is local and gone by the
    // time of a click.
    QObject::connect(bouton, &QPushButton::clicked, d, [d, choix, c = b.code] {
      *choix = c;
      d->accept();
    });
    l->addWidget(bouton);
  }
  clavier::retour(d);
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("afficher")));
  return d;
}
}  // namespace

// Opens the form on the current month to date: on 17 March it proposes 1 March to 17 March.
// Completes without output when the sheet is cancelled or no document was produced.
QCoro::Task<> TresorerieComptesPage::_ouvrirRapport(QString compteIu) {
  QPointer<TresorerieComptesPage> self(this);
  auto f = std::make_shared<FormRapportTreso>();
  f->compteIu = compteIu;
  const QDate aujourdhui = horloge::maintenant().date();
  f->debut = std::make_shared<QDate>(QDate(aujourdhui.year(), aujourdhui.month(), 1));
  f->fin = std::make_shared<QDate>(aujourdhui);
  // An Admin starts with all branches and may change that below; the other roles are fixed to
  // their own branch, since the button that changes it is not created for them.
  if (isAdmin()) {
    f->nomSuc = QString::fromLatin1(succursales::kToutes);
  } else {
    f->idSuc = _idsuc;
    f->nomSuc = preference::nomSuccursale(_nomSuccursale);
  }
  const ConstructeurChamps champs = [this, f](QVBoxLayout* z, QDialog* feuille) {
    // The extra first entry has an empty `iu`, which _actionRapport reads as "every account".
    Rows avecTous{
        Row{{QStringLiteral("iu"), QString()}, {QStringLiteral("nom"), QStringLiteral("Tous les comptes")}}};
    avecTous += _comptes;
    QComboBox* compte = et::selecteurCompte(z, feuille, QStringLiteral("Compte"), avecTous,
                                            Row{{QStringLiteral("iu"), f->compteIu}});
    QObject::connect(compte, &QComboBox::currentIndexChanged, feuille,
                     [f, compte](int) { f->compteIu = compte->currentData().toString(); });
    // Inserting at count() - 1 puts each field just before the layout's last item, which stays
    // last, and keeps the fields in the order of these calls.
    z->insertWidget(z->count() - 1, _dateSelecteur(feuille, f->debut, QStringLiteral("Date de début")));
    z->insertWidget(z->count() - 1, _dateSelecteur(feuille, f->fin, QStringLiteral("Date de fin")));
    if (!isAdmin()) return;
    auto* succ =
        new QPushButton(QStringLiteral("🏪  Succursale : ") + f->nomSuc + QStringLiteral("   ▾"), feuille);
    succ->setObjectName(QStringLiteral("succursale"));
    succ->setProperty("role", "secondaire");
    succ->setMinimumHeight(44);
    z->insertWidget(z->count() - 1, succ);
    auto* note = libelle::enveloppe(
        QStringLiteral("Laissez « Toutes les succursales » pour obtenir le solde réel des comptes. "
                       "Un filtre par succursale ne compte que les mouvements passés dans cette "
                       "succursale."),
        feuille, "petit");
    note->setObjectName(QStringLiteral("noteSuccursale"));
    z->insertWidget(z->count() - 1, note);
    // The sheet can close while the branch chooser is open. It is tested after the wait because
    // `succ` is its child and would be gone with it; the firm and the connection state are passed
    // by value, so the page is not needed.
    QPointer<QDialog> fe(feuille);
    QObject::connect(succ, &QPushButton::clicked, feuille, [this, f, fe, succ] {
      lancerTache(
          [](QPointer<QDialog> fe, std::shared_ptr<FormRapportTreso> f, QPushButton* succ, QString idm,
             bool online) -> QCoro::Task<> {
            const auto choix =
                co_await montrerChoixSuccursale(fe.data(), &DatabaseService::instance(), idm, online);
            if (!fe || !choix) co_return;
            f->idSuc = choix->id;
            f->nomSuc = choix->nom;
            succ->setText(QStringLiteral("🏪  Succursale : ") + f->nomSuc + QStringLiteral("   ▾"));
          }(fe, f, succ, _idm, _online),
          QStringLiteral("Trésorerie: succursale"));
    });
  };
  const ActionFeuille action = [this, f] { return _actionRapport(f); };
  // The last argument turns off the reload after success, as producing a statement changes nothing
  // in the ledger.
  const bool fait = co_await _feuille(champs, QStringLiteral("Rapport généré"), action,
                                      QStringLiteral("Rapport de trésorerie"), false);
  if (!self || !fait || f->pdf.isEmpty()) co_return;
  co_await _optionsPdf(f->pdf);
}

// Returns true only once `f->pdf` is filled. An inverted period, no movement, or a page destroyed
// during a wait gives false.
QCoro::Task<bool> TresorerieComptesPage::_actionRapport(std::shared_ptr<FormRapportTreso> f) {
  QPointer<TresorerieComptesPage> self(this);
  // Equal dates are accepted and give a one-day statement.
  if (*f->fin < *f->debut) {
    messageAttention(QStringLiteral("La date de fin précède la date de début"));
    co_return false;
  }
  const QString debut = f->debut->toString(formatsDate::kJourStocke);
  const QString fin = f->fin->toString(formatsDate::kJourStocke);
  QStringList comptes;
  if (!f->compteIu.isEmpty())
    comptes << f->compteIu;
  else
    for (const Row& c : _comptes) comptes << c.value(QStringLiteral("iu")).toString();
  // An account without an `iu` cannot be queried. It must be removed before the call because the
  // results are matched to this list by position.
  comptes.removeAll(QString());
  const QList<RapportTresorerie> rapports =
      co_await TresorerieService::rapports(comptes, debut, fin, f->idSuc);
  if (!self) co_return false;
  QList<SectionRapportTreso> sections;
  // The report at position i belongs to the account at position i; the second bound avoids reading
  // past a shorter result.
  for (qsizetype i = 0; i < comptes.size() && i < rapports.size(); ++i) {
    SectionRapportTreso section;
    section.compteIu = comptes.at(i);
    section.nom = _nomCompte(comptes.at(i));
    section.rapport = rapports.at(i);
    sections.append(section);
  }
  // One account with something to show is enough to produce the document, and the empty sections
  // are then kept in it.
  const bool vide =
      std::all_of(sections.cbegin(), sections.cend(), [](const auto& s) { return s.rapport.estVide(); });
  if (sections.isEmpty() || vide) {
    messageAttention(QStringLiteral("Aucun mouvement sur cette période"));
    co_return false;
  }
  EnteteReleveTreso entete;
  entete.entreprise = _entreprise;
  entete.adresse = _adresse;
  entete.telephone = _telephone;
  // The heading uses the display format, while the query above used the storage format for the
  // same two dates.
  entete.debut = f->debut->toString(formatsDate::kJour);
  entete.fin = f->fin->toString(formatsDate::kJour);
  entete.portee = isAdmin() ? f->nomSuc : (preference::nomSuccursale(_nomSuccursale));
  entete.editePar = _nom;
  QByteArray pdf = co_await releveTreso::construireHorsFil(entete, sections);
  if (!self) co_return false;
  f->pdf = std::move(pdf);
  co_return true;
}

QCoro::Task<> TresorerieComptesPage::_optionsPdf(QByteArray pdf) {
  QPointer<TresorerieComptesPage> self(this);
  // Written before the choice is offered because the reader opens a path, not bytes. If this copy
  // fails, no choice is shown at all.
  const QString temporaire = copieTravail::ecrire(pdf, QStringLiteral("rapport_tresorerie"));
  if (temporaire.isEmpty()) {
    messageErreur(QStringLiteral("Erreur de sauvegarde : ") + copieTravail::dossier());
    co_return;
  }
  // If the page is no longer visible once the statement is ready, the choice is not shown over
  // another screen.
  if (!isVisible()) co_return;
  // Shared with the button handlers, so the value can still be read after the dialog has gone.
  auto choix = std::make_shared<int>(0);
  QDialog* d = dialogueSortieTreso(this, choix);
  co_await dialogueDate::attendre(d);
  if (!self) co_return;
  if (*choix == 1) {
    ouvrirLecteurTreso(this, temporaire);
  } else if (*choix == 2) {
    // Opens the saved copy, not the temporary one. An empty path means that _enregistrerPdf has
    // already shown its error.
    const QString copie = co_await _enregistrerPdf(pdf);
    if (self && !copie.isEmpty()) ouvrirLecteurTreso(this, copie);
  } else if (*choix == 3) {
    // Shared under a plain name, in its own folder so that two shares never collide.
    const QString dossier =
        QDir(dossierTemporaireTreso()).filePath(QString::number(QDateTime::currentMSecsSinceEpoch()));
    QDir().mkpath(dossier);
    const QString fichier = QDir(dossier).filePath(QStringLiteral("rapport_tresorerie.pdf"));
    // When the write fails, an empty path is passed, so a missing or partial file is never offered
    // for sharing.
    partage::partagerOuSignaler(this, ecrireFichierTreso(fichier, pdf) ? fichier : QString(),
                                QStringLiteral("Rapport de trésorerie"), {});
  }
}

// Gives the path of the saved file, or an empty string after showing the error. The moment of
// saving goes into the name to tell successive statements apart.
QCoro::Task<QString> TresorerieComptesPage::_enregistrerPdf(QByteArray pdf) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  QString erreur;
  if (dossier.isEmpty()) {
    erreur = QStringLiteral("dossier des documents inaccessible");
  } else {
    const QString chemin = QDir(dossier).filePath(QStringLiteral("rapport_tresorerie_") +
                                                  horloge::maintenant().toString(formatsDate::kFichier) +
                                                  QStringLiteral(".pdf"));
    // On failure the code falls through to the message below, which also serves the unreachable
    // folder; `erreur` holds the reason in both cases.
    if (ecrireFichierTreso(chemin, pdf, &erreur)) {
      messageSucces(QStringLiteral("Enregistré : ") + chemin);
      co_return chemin;
    }
  }
  messageErreur(QStringLiteral("Erreur de sauvegarde : ") + erreur);
  co_return QString();
}
