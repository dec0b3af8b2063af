! Heat diffusion on a rod: explicit scheme
#define NPOINTS 64
module rod_model
   use iso_fortran_env, only: real64, int32
   implicit none
   private
   public :: step, rod_state
   integer, parameter :: dp = real64
   real(dp), parameter :: ALPHA = 1.25e-3_dp, DX = .5d0, TINY = 1.0D-12
   integer(int32), parameter :: MASK = z'7F', FLAGS = b"0101", PERM = o'755'

   type, public :: rod_state
      real(dp) :: t(NPOINTS) = 0.0_dp
      character(len=16) :: label = 'rod ''A'''
      logical :: hot = .false.
   end type rod_state

   interface step
      module procedure step_once
   end interface step

contains

   subroutine step_once(s, dt)
      type(rod_state), intent(inout) :: s
      real(dp), intent(in) :: dt
      integer :: i
      real(dp) :: lap(NPOINTS)
      lap = 0
      do i = 2, NPOINTS - 1
         lap(i) = (s%t(i-1) - 2*s%t(i) + s%t(i+1)) / DX**2
      end do
      s%t = s%t + ALPHA * dt * lap
      if (maxval(s%t) .gt. 100.0_dp .and. .not. s%hot) then
         s%hot = .true.
         print *, "rod ", trim(s%label), " is hot"
      else if (s%t(1).eq.0 .or. s%t(2) <= TINY) then
         s%t(1) = 1.
      else
         continue
      end if
   end subroutine step_once

   pure function energy(s) result(e)
      type(rod_state), intent(in) :: s
      real(dp) :: e
      integer :: k
      e = 0
      !$omp parallel do reduction(+:e)
      do k = 1, NPOINTS
         if (s%t(k) > 0) e = e + s%t(k)
      enddo
      select case (count(s%t > 50))
      case (0)
         e = -1
      case default
         e = e / 2.5E2
      end select
   end function energy

end module rod_model

program demo
   use rod_model
   type(rod_state) :: r
   integer :: n
   do n = 1, 10
      call step(r, 0.01_dp)
      if (r%hot) exit
   end do
end program demo
