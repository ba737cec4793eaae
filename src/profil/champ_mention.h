#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// A two-line mention printed at the foot of a card: at most 80 characters, kept exactly as typed
// (blanks included) under its key at every change, with a counter under it.
class ChampMention : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMax = 80;
  ChampMention(const QString& cle, const QString& libelle, const QString& icone, const QString& texte,
               QWidget* parent = nullptr);
  QPlainTextEdit* editeur() const { return _editeur; }

 Q_SIGNALS:
  void ecrit(const QString& texte);

 private:
  void surChangement();
  QString _cle;
  QPlainTextEdit* _editeur;
  QLabel* _compteur;
};
