#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Minuterie;
class QDialog;
class QScrollArea;
class QVariantAnimation;

// The pill "C'est réglé ?" floating in the lesson's bottom-right corner, over its scroll area, so the
// question can be answered without scrolling to the end. It gives way once the end, where the question
// is asked inline, comes near, and once the lesson is answered.
class BoutonRegleFlottant : public QWidget {
  Q_OBJECT
 public:
  // `controleur` is the lesson's list; the pill listens to it and scrolls it, never owns it.
  BoutonRegleFlottant(QScrollArea* controleur, std::optional<bool> regle, std::function<void(bool)> onAvis);
  ~BoutonRegleFlottant() override;

  // The lesson screen's answer changed.
  void setRegle(std::optional<bool> regle);

  // What is shown: "merci", "rien" or "question".
  QString etat() const;
  bool enBas() const { return _enBas; }
  // The scroll to the end after a "no", for tests that finish it at once.
  QVariantAnimation* defilementFin() const { return _defilement; }

  void _mesurer();
  QDialog* _ouvrir();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void changerEtat();
  void placer();
  void surReponse(bool regle);
  void allerAuBout();

  QPointer<QScrollArea> _controleur;
  const QObject* _observe = nullptr;  // compared only, never followed
  std::optional<bool> _regle;
  std::function<void(bool)> _onAvis;
  bool _enBas = false;
  bool _merci = false;
  QString _etatMontre;
  Minuterie* _minuteur = nullptr;
  QVariantAnimation* _apparition = nullptr;  // 0 hidden .. 1 shown
  QVariantAnimation* _defilement = nullptr;
  double _visible = 0;
};
