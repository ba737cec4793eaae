/*
 * Runs a list of import steps behind a modal dialog. The first showEvent starts _runSteps, which
 * awaits _executer for one step at a time and adds its outcome to _resultats; once _termine is
 * set, failed lines offer _relancerEtape, which replaces outcomes in place. redessiner rebuilds
 * the view from this state after each change. The dialog can close or be destroyed during a wait,
 * so the coroutines test it again before they touch its members. importAll opens the dialog, and
 * raccorder makes it the entry of importPeriode.
 */
#include "sync/import_progress_dialog.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "core/taches.h"
#include "sync/import_periode.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// The share of the steps done, orange once a step has failed.
class BarreImportDialog : public QWidget {
 public:
  explicit BarreImportDialog(QWidget* parent) : QWidget(parent) { setFixedHeight(8); }
  void regler(double part, bool erreur) {
    _part = std::clamp(part, 0.0, 1.0);
    _erreur = erreur;
    update();
  }
  double part() const { return _part; }
  bool erreur() const { return _erreur; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::couleurs().separateur);
    p.drawRoundedRect(rect(), 4, 4);
    // With nothing done, the track stays bare: no rounded sliver of colour at its left end.
    if (_part <= 0) return;
    p.setBrush(_erreur ? theme::kOrangeAvertissement : theme::accent());
    p.drawRoundedRect(QRectF(0, 0, width() * _part, height()), 4, 4);
  }

 private:
  double _part = 0;
  bool _erreur = false;
};

// The text broken at spaces into lines of at most `largeur`.
QString lignesImport(const QString& texte, const QFontMetrics& fm, int largeur) {
  QStringList lignes;
  QString courante;
  for (const QString& mot : texte.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString essai = courante.isEmpty() ? mot : courante + QLatin1Char(' ') + mot;
    // A line is closed when the next word would overflow it: with a width of 10, words of 6 and 3
    // and a space of 1 share a line, and a following word of 5 starts another. A single word wider
    // than the limit keeps a line to itself, uncut.
    if (!courante.isEmpty() && fm.horizontalAdvance(essai) > largeur) {
      lignes << courante;
      courante = mot;
    } else {
      courante = essai;
    }
  }
  if (!courante.isEmpty()) lignes << courante;
  return lignes.join(QLatin1Char('\n'));
}

// Two lines at most, the second cut with an ellipsis.
QString deuxLignesImport(const QString& texte, const QFontMetrics& fm, int largeur) {
  const QString un = fm.elidedText(texte, Qt::ElideNone, largeur);
  int coupe = 0;
  // Finds the longest prefix that fits, one character at a time. A text that fits whole is
  // returned on one line.
  for (int i = 1; i <= texte.size(); ++i) {
    if (fm.horizontalAdvance(texte.left(i)) > largeur) break;
    coupe = i;
  }
  if (coupe >= texte.size()) return un;
  // The cut goes back to the last space of the prefix: if "Connexion perd" fits from "Connexion
  // perdue avec le serveur", the first line is "Connexion" and the rest goes to the second.
  // Without such a space the word itself is cut.
  const int espace = texte.left(coupe).lastIndexOf(QLatin1Char(' '));
  if (espace > 0) coupe = espace;
  return texte.left(coupe) + QLatin1Char('\n') +
         fm.elidedText(texte.mid(coupe).trimmed(), Qt::ElideRight, largeur);
}
}  // namespace

// ---- spinner -----------------------------------------------------------------------------------

RoueImport::RoueImport(QWidget* parent, int taille, bool clair) : QWidget(parent), _clair(clair) {
  setFixedSize(taille, taille);
}

void RoueImport::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen stylo(_clair ? QColor(Qt::white) : theme::accent(), 2);
  stylo.setCapStyle(Qt::RoundCap);
  p.setPen(stylo);
  p.drawArc(rect().adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
}

void RoueImport::timerEvent(QTimerEvent*) {
  _angle = (_angle + 30) % 360;
  update();
}

// The timer lives only while the wheel is visible, and 0 stands for none, so a repeated show does
// not start a second one. At 30 degrees every 80 ms, a turn takes 960 ms.
void RoueImport::showEvent(QShowEvent*) {
  if (!_minuteur) _minuteur = startTimer(80);
}

void RoueImport::hideEvent(QHideEvent*) {
  if (_minuteur) killTimer(_minuteur);
  _minuteur = 0;
}

// ---- dialog ------------------------------------------------------------------------------------

ImportProgressDialog::ImportProgressDialog(QList<ImportStep> steps,
                                           std::shared_ptr<DashboardImportService> moteur,
                                           std::shared_ptr<VerrouImport> verrou, QWidget* parent)
    : QDialog(parent), _etapes(std::move(steps)), _moteur(std::move(moteur)), _verrou(std::move(verrou)) {
  // _verrou is kept and not otherwise used here: the dialog's share of it lasts until the dialog
  // is destroyed, so through the run and any retries.
  setObjectName(QStringLiteral("import_progression"));
  setWindowTitle(QStringLiteral("Import des données"));
  setModal(true);
  auto* racine = new QVBoxLayout(this);
  // The dialog takes the size of its content, 320 wide.
  racine->setSizeConstraint(QLayout::SetFixedSize);
  racine->setContentsMargins(20, 18, 20, 16);
  racine->setSpacing(8);

  auto* entete = disposition::ligne(8);
  _roue = new RoueImport(this, 18);
  _icone = new QLabel(this);
  _icone->setObjectName(QStringLiteral("import_icone"));
  QFont grande = _icone->font();
  grande.setPointSizeF(grande.pointSizeF() * 1.3);
  _icone->setFont(grande);
  _titre = new QLabel(this);
  _titre->setObjectName(QStringLiteral("import_titre"));
  police::gras(_titre);
  entete->addWidget(_roue);
  entete->addWidget(_icone);
  entete->addWidget(_titre, 1);
  racine->addLayout(entete);

  _barre = new BarreImportDialog(this);
  _barre->setObjectName(QStringLiteral("import_barre"));
  _barre->setFixedWidth(280);
  racine->addWidget(_barre);
  _compteur = new QLabel(this);
  _compteur->setObjectName(QStringLiteral("import_compteur"));
  _compteur->setProperty("role", QStringLiteral("petit"));
  racine->addWidget(_compteur);
  _enCours = new QLabel(this);
  _enCours->setObjectName(QStringLiteral("import_en_cours"));
  _enCours->setTextFormat(Qt::PlainText);
  racine->addWidget(_enCours);

  _defilement = defilement::zone(this, QStringLiteral("import_defilement"));
  _defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _defilement->setProperty("role", QStringLiteral("transparent"));
  _contenu = surface::fond(_defilement, "transparent");
  _lignes = disposition::colonne(_contenu, {}, 2);
  // This stretch must stay the last item: redessiner empties the layout down to one item and
  // inserts the lines before it.
  _lignes->addStretch(1);
  _defilement->setWidget(_contenu);
  racine->addWidget(_defilement);

  _note = new QLabel(this);
  _note->setObjectName(QStringLiteral("import_note"));
  _note->setProperty("role", QStringLiteral("attention"));
  _note->setWordWrap(false);
  racine->addWidget(_note);

  _bouton = new QPushButton(this);
  _bouton->setObjectName(QStringLiteral("import_bouton"));
  _bouton->setProperty("role", QStringLiteral("danger"));
  racine->addWidget(_bouton);
  // One button for two acts: it cancels while the steps run and closes once they have ended.
  // Closing waits while a retry runs; the handler given to clavier::retour below must follow the
  // same choice.
  connect(_bouton, &QPushButton::clicked, this, [this] {
    if (_termine) {
      if (!_enRelance) accept();
    } else {
      annuler();
    }
  });
  clavier::premierFocus(this, _bouton);
  clavier::retour(this, [this] {
    if (!_termine)
      annuler();
    else if (!_enRelance)
      accept();
  });
  redessiner();
}

void ImportProgressDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog hidden and shown again must not start the steps a second time.
  if (_lance) return;
  _lance = true;
  lancerTache(_runSteps(), QStringLiteral("Import des données"));
}

ImportProgressDialog::~ImportProgressDialog() { _ferme = true; }

QString ImportProgressDialog::titre() const {
  if (!_termine) return _annule ? QStringLiteral("Annulation…") : QStringLiteral("Import en cours...");
  return _annule ? QStringLiteral("Import annulé") : QStringLiteral("Import terminé");
}

// The step under way is not interrupted: the dialog closes, and the step's outcome is dropped when
// it comes. If the step ends before the queued reject, _runSteps sees _annule and does not start
// the next one.
void ImportProgressDialog::annuler() {
  _annule = true;
  redessiner();
  // Closed from the event loop: a step ending in this same turn still sees the cancel on screen.
  QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// accept() and reject() both come through here. _ferme is set before the dialog is hidden, so a
// step that ends afterwards leaves the members and widgets alone.
void ImportProgressDialog::done(int resultat) {
  _ferme = true;
  QDialog::done(resultat);
}

QCoro::Task<StepResult> ImportProgressDialog::_executer(ImportStep step) {
  // The coroutine holds its own share of the engine, and its own copy of the step: both outlive a
  // dialog destroyed during the wait, and nothing after the wait reads a member.
  const std::shared_ptr<DashboardImportService> moteur = _moteur;
  const QString erreur = co_await moteur->executerEtape(step);
  co_return StepResult{step.label, erreur.isEmpty(), erreur};
}

QCoro::Task<> ImportProgressDialog::_runSteps() {
  QPointer<ImportProgressDialog> self(this);
  int index = 0;
  while (index < _etapes.size()) {
    if (_ferme) co_return;
    // Steps not yet started are listed as failed with "Annulé", so that _resultats has one entry
    // per step. With three steps and a cancel seen at index 1, entries 1 and 2 are filled this
    // way.
    if (_annule) {
      for (int i = index; i < _etapes.size(); ++i)
        _resultats.append({_etapes[i].label, false, QStringLiteral("Annulé")});
      break;
    }
    _index = index;
    redessiner();
    const StepResult r = co_await _executer(_etapes[index]);
    // self comes first in the test: if the dialog has been destroyed, reading _ferme would already
    // be reading freed memory.
    if (!self || _ferme) co_return;
    _resultats.append(r);
    if (!r.ok) _aErreur = true;
    redessiner();
    ++index;
  }
  if (!self || _ferme) co_return;
  _termine = true;
  redessiner();
}

QCoro::Task<> ImportProgressDialog::_relancerEtape(int index) {
  // One retry at a time, and only for a step that already has an outcome to replace.
  if (_enRelance || index < 0 || index >= _etapes.size() || index >= _resultats.size()) co_return;
  QPointer<ImportProgressDialog> self(this);
  _enRelance = index;
  redessiner();
  const StepResult r = co_await _executer(_etapes[index]);
  if (!self) co_return;
  const int dernier = int(_etapes.size()) - 1;
  std::optional<StepResult> recalage;
  // A retry that succeeds makes the last step run again, since it works on what the others
  // brought. With four steps, a successful retry of step 1 also runs step 3 and replaces both
  // outcomes; a failed retry, or one of the last step itself, stops there.
  if (r.ok && index != dernier && _resultats.size() > dernier) {
    recalage = co_await _executer(_etapes[dernier]);
    if (!self) co_return;
  }
  if (_ferme) co_return;
  _resultats[index] = r;
  if (recalage) _resultats[dernier] = *recalage;
  _enRelance.reset();
  // Computed again over all the outcomes, because a retry can clear the last failure, whereas the
  // first run can only add some.
  _aErreur = std::any_of(_resultats.cbegin(), _resultats.cend(), [](const StepResult& s) { return !s.ok; });
  redessiner();
}

QWidget* ImportProgressDialog::ligne(int i) {
  const StepResult& r = _resultats[i];
  auto* w = surface::fond(nullptr, "transparent", QStringLiteral("import_ligne_%1").arg(i));
  auto* v = disposition::colonne(w, {0, 2, 0, 2}, 0);
  auto* h = disposition::ligne(6);
  if (_enRelance == i) {
    h->addWidget(new RoueImport(w, 14));
  } else {
    auto* icone = new QLabel(r.ok ? QStringLiteral("✔") : QStringLiteral("✖"), w);
    icone->setObjectName(QStringLiteral("import_ligne_icone"));
    icone->setProperty("role", r.ok ? QStringLiteral("succes") : QStringLiteral("erreur"));
    h->addWidget(icone);
  }
  auto* label = libelle::simple(r.label, w, {}, QStringLiteral("import_ligne_label"));
  if (!r.ok) label->setProperty("role", QStringLiteral("erreur"));
  h->addWidget(label, 1);
  // The link appears after the run on failed lines other than the one being retried. During a
  // retry the others show it disabled.
  if (!r.ok && _termine && _enRelance != i) {
    auto* relancer = bouton::simple(QStringLiteral("⟳ Réessayer"), w, "lien",
                                    QStringLiteral("import_reessayer_%1").arg(i));
    relancer->setEnabled(!_enRelance);
    connect(relancer, &QPushButton::clicked, this,
            [this, i] { lancerTache(_relancerEtape(i), QStringLiteral("Import des données")); });
    h->addWidget(relancer);
  }
  v->addLayout(h);
  if (!r.ok && !r.error.isEmpty()) {
    auto* erreur = new QLabel(w);
    erreur->setObjectName(QStringLiteral("import_ligne_erreur"));
    erreur->setTextFormat(Qt::PlainText);
    erreur->setProperty("role", QStringLiteral("erreur"));
    QFont petite = erreur->font();
    petite.setPointSizeF(petite.pointSizeF() * 0.85);
    erreur->setFont(petite);
    // Measured with the reduced font the label has just been given; the tooltip keeps the whole
    // message when these two lines cut it.
    erreur->setText(deuxLignesImport(r.error, QFontMetrics(petite), 215));
    erreur->setToolTip(r.error);
    erreur->setContentsMargins(20, 0, 0, 0);
    v->addWidget(erreur);
  }
  return w;
}

void ImportProgressDialog::redessiner() {
  _roue->setVisible(!_termine);
  _icone->setVisible(_termine);
  _icone->setText(_aErreur ? QStringLiteral("⚠") : QStringLiteral("✔"));
  theme::marquer(_icone, "role", _aErreur ? QStringLiteral("attention") : QStringLiteral("succes"));
  _titre->setText(titre());
  const int n = int(_etapes.size());
  // An empty list of steps gives 0 rather than a division by zero; 2 outcomes out of 5 give 0.4.
  static_cast<BarreImportDialog*>(_barre)->regler(n == 0 ? 0.0 : double(_resultats.size()) / n, _aErreur);
  _compteur->setText(QStringLiteral("%1 / %2 étapes").arg(_resultats.size()).arg(n));
  _enCours->setVisible(!_termine && _index < n);
  if (_index < n) _enCours->setText(QStringLiteral("En cours : ") + _etapes[_index].label);

  // Deleting a layout item does not delete its widget, so each goes separately. The stretch
  // remains.
  while (_lignes->count() > 1) {
    QLayoutItem* item = _lignes->takeAt(0);
    delete item->widget();
    delete item;
  }
  int hauteur = 0;
  for (int i = 0; i < _resultats.size(); ++i) {
    QWidget* l = ligne(i);
    _lignes->insertWidget(i, l);
    // The line is polished first, so that its size hint counts the fonts and margins of the style.
    l->ensurePolished();
    hauteur += l->sizeHint().height() + _lignes->spacing();
  }
  // The list grows with its lines up to 180, then scrolls.
  _defilement->setFixedHeight(std::min(180, hauteur));
  _defilement->setVisible(!_resultats.isEmpty());

  const bool note = _termine && _aErreur;
  _note->setVisible(note);
  _note->setText(_annule
                     ? QStringLiteral("Import annulé. Relancez les étapes voulues avec « Réessayer ».")
                     : QStringLiteral("Certaines étapes ont échoué. Utilisez « Réessayer » sur chacune, ou "
                                      "vérifiez votre connexion."));
  _bouton->setText(_termine ? QStringLiteral("Fermer") : QStringLiteral("Annuler"));
  theme::marquer(_bouton, "role", _termine ? QStringLiteral("primaire") : QStringLiteral("danger"));
  _bouton->setEnabled(!(_termine && _enRelance));
  // Broken into lines here: a wrapped label's height is guessed before it has its width.
  _note->ensurePolished();
  _note->setText(lignesImport(_note->text(), QFontMetrics(_note->font()), 270));
  Q_EMIT changement();
}

// ---- entry -------------------------------------------------------------------------------------

void ImportProgressDialog::importAll(QWidget* contexte, QDateTime debut, QDateTime fin, QString secteur) {
  std::optional<DashboardImportService::RunManuel> run =
      DashboardImportService::preparerManuel(debut, fin, secteur);
  // No run was prepared, so no dialog opens.
  if (!run) return;
  auto* dialogue = new ImportProgressDialog(run->etapes, run->moteur, run->verrou,
                                            contexte ? contexte->window() : nullptr);
  // Nothing keeps the pointer: the dialog deletes itself on closing, and show() returns without
  // waiting for the run.
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  dialogue->show();
}

void ImportProgressDialog::raccorder() {
  importPeriode::setEntree([](QWidget* contexte, QDateTime debut, QDateTime fin, QString secteur) {
    importAll(contexte, debut, fin, secteur);
  });
}
