-- Payroll package for the HR schema
SET SERVEROUTPUT ON
/* Package interface part:
   declarations only */
CREATE OR REPLACE PACKAGE payroll AS
  c_rate CONSTANT NUMBER(5, 2) := 12.5;
  PROCEDURE raise_salary (p_emp_id IN NUMBER, p_pct IN NUMBER DEFAULT 3);
  FUNCTION net_pay (p_gross NUMBER) RETURN NUMBER;
END payroll;
/

CREATE OR REPLACE PACKAGE BODY payroll IS

  CURSOR c_staff IS
    SELECT employee_id, salary FROM employees WHERE department_id = :dept;

  PROCEDURE raise_salary (p_emp_id IN NUMBER, p_pct IN NUMBER DEFAULT 3) IS
    v_old employees.salary%TYPE;
  BEGIN
    SELECT salary INTO v_old FROM employees WHERE employee_id = p_emp_id;
    IF v_old IS NULL THEN
      RAISE_APPLICATION_ERROR(-20001, 'No salary for ' || p_emp_id);
    ELSIF v_old > 1.0E5 THEN
      NULL;
    ELSE
      UPDATE employees SET salary = salary * (1 + p_pct / 100)
       WHERE employee_id = p_emp_id;
    END IF;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      DBMS_OUTPUT.PUT_LINE(q'[It's missing]');
  END raise_salary;

  FUNCTION net_pay (p_gross NUMBER) RETURN NUMBER IS
    v_net NUMBER := 0;
  BEGIN
    <<outer_loop>>
    FOR r IN c_staff LOOP
      v_net := v_net + CASE WHEN r.salary > 0 THEN r.salary ELSE 0 END;
      EXIT outer_loop WHEN v_net > p_gross;
    END LOOP;
    CASE
      WHEN v_net < 0 THEN v_net := 0;
      ELSE v_net := v_net * (1 - c_rate / 100);
    END CASE;
    RETURN v_net;
  END net_pay;

END payroll;
/

DECLARE
  v_total PLS_INTEGER := 0;
BEGIN
  WHILE v_total < 10 LOOP
    v_total := v_total + 1;
  END LOOP;
  DBMS_OUTPUT.PUT_LINE('Total: ' || TO_CHAR(v_total) || ' it''s done');
END;
/
