#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/minuterie.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// A single-line field that, while the user types, asks the screen for matching earlier entries
// and lists them under itself; a click on one fills the field. It looks nothing up itself.
class ChampSuggestions : public QWidget {
  Q_OBJECT
 public:
  // Given the typed text, gives (later) the matching texts. May throw: the list then stays.
  using Recherche = std::function<QCoro::Task<QStringList>(QString)>;
  struct Decoration {
    QString libelle;  // shown above the field
    QString indice;   // shown in the empty field
  };

  static constexpr int kDelaiFrappeMs = 180;
  static constexpr int kMaxSuggestions = 8;
  static constexpr int kHauteurMaxListe = 168;

  ChampSuggestions(Recherche recherche, Decoration decoration = {}, QWidget* parent = nullptr);
  ~ChampSuggestions() override;

  // The field the screen reads the typed text from.
  QLineEdit* champ() const { return _champ; }
  QStringList suggestions() const { return _suggestions; }
  bool listeAffichee() const { return _affiche; }
  QListWidget* liste() const { return _liste; }

  // Fills the field with a suggestion, as a click on its line does.
  void choisir(const QString& suggestion);
  void fermerListe();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void surTexteModifie(const QString& texte);
  QCoro::Task<> rechercher(QString texte);
  void afficherSuggestions(const QStringList& suggestions);
  void ajusterHauteurListe();

  Recherche _recherche;
  QLineEdit* _champ;
  QLabel* _libelle = nullptr;
  QFrame* _boite;
  QListWidget* _liste;
  QStringList _suggestions;
  bool _affiche = false;
  quint64 _numeroRequete = 0;
  Minuterie _minuterie;  // the pause after the last keystroke
  QString _texteAttendu;
  std::optional<QString> _dernierChoix;
};
