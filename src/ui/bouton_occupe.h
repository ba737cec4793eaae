#pragma once

#include <QPushButton>

class Anneau;

// A button whose request is under way: disabled, a small ring and "Veuillez patienter…" in place
// of its label, which comes back when the work ends.
class BoutonOccupe : public QPushButton {
  Q_OBJECT
 public:
  static const QString kTexteAttente;

  explicit BoutonOccupe(const QString& texte, QWidget* parent = nullptr);
  void setOccupe(bool occupe);
  bool estOccupe() const { return _occupe; }
  // The label shown when not busy.
  QString libelle() const { return _libelle; }
  void setLibelle(const QString& texte);
  // What the button says while busy, where a screen names its own wait.
  void setTexteAttente(const QString& texte) { _attente = texte; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void placerAnneau();

  QString _libelle;
  QString _attente = kTexteAttente;
  bool _occupe = false;
  bool _activeAvant = true;
  Anneau* _anneau;
};
